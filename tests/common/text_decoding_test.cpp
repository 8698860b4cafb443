/*
 * Checks how raw file bytes become UTF-16 text and then lines. decode_text picks the encoding from
 * the leading mark and hands unmarked bytes to the converter passed in, split_lines cuts the text
 * at line ends, and decode_lines does both in one call. The first two are tested against fixed
 * results, and the third mainly against the first two combined.
 */
#include "common/text_decoding.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

// Stands in for the ANSI code page: marks every byte so a test can see this path was taken.
std::u16string fake_ansi(std::string_view bytes) {
    std::u16string out = u"ANSI:";
    // Without the cast a signed char would be sign-extended, turning byte B1 into U+FFB1 instead
    // of U+00B1.
    for (char c : bytes) out.push_back(static_cast<unsigned char>(c));
    return out;
}

struct DecodeCase {
    const char* name;
    std::string bytes;
    std::u16string expected;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// DecodeCase; failures then show the case's name.
void PrintTo(const DecodeCase& c, std::ostream* os) { *os << c.name; }

class DecodeText : public testing::TestWithParam<DecodeCase> {};

TEST_P(DecodeText, DecodesAsTheMarkSays) {
    EXPECT_EQ(text::decode_text(GetParam().bytes, fake_ansi), GetParam().expected);
}

// Literals containing zero bytes need an explicit length, or the string would end at the first
// zero. Where text follows the mark as a separate literal, joining them would let the hex escape
// swallow the "a". A truncated sequence gives one U+FFFD for all its bytes, while C0 AF and ED A0
// 80 give one per byte, as no valid sequence starts that way. The pair D83D DE00 becomes 10000 +
// (3D << 10) + 200 = 1F600, all in hex.
INSTANTIATE_TEST_SUITE_P(
    Cases, DecodeText,
    testing::Values(DecodeCase{"utf8_mark", "\xEF\xBB\xBF\xE6\x8A\xA5\xE5\x91\x8A.doc", u"报告.doc"},
                    DecodeCase{"utf16le_mark", std::string("\xFF\xFE\xA5\x62\x4A\x54", 6), u"报告"},
                    DecodeCase{"utf16be_mark", std::string("\xFE\xFF\x62\xA5\x54\x4A", 6), u"报告"},
                    DecodeCase{"no_mark_is_ansi", "\xB1\xA8", u"ANSI:\u00B1\u00A8"},
                    DecodeCase{"empty_file", "", u"ANSI:"}, DecodeCase{"only_utf8_mark", "\xEF\xBB\xBF", u""},
                    DecodeCase{"only_utf16_mark", "\xFF\xFE", u""},
                    DecodeCase{"utf16_odd_byte_count", std::string("\xFF\xFE\x41\x00\x42", 5), u"A\uFFFD"},
                    DecodeCase{"utf16_unpaired_high_surrogate", std::string("\xFF\xFE\x3D\xD8\x41\x00", 6), u"\uFFFDA"},
                    DecodeCase{"utf16_unpaired_low_surrogate", std::string("\xFF\xFE\x00\xDE", 4), u"\uFFFD"},
                    DecodeCase{"utf16_surrogate_pair_kept", std::string("\xFF\xFE\x3D\xD8\x00\xDE", 6), u"\U0001F600"},
                    DecodeCase{"utf8_invalid_byte",
                               "\xEF\xBB\xBF"
                               "a\xFFz",
                               u"a\uFFFDz"},
                    DecodeCase{"utf8_truncated_sequence",
                               "\xEF\xBB\xBF"
                               "a\xE6\x8A",
                               u"a\uFFFD"},
                    DecodeCase{"utf8_overlong", "\xEF\xBB\xBF\xC0\xAF", u"\uFFFD\uFFFD"},
                    DecodeCase{"utf8_encoded_surrogate", "\xEF\xBB\xBF\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
                    DecodeCase{"utf8_four_bytes", "\xEF\xBB\xBF\xF0\x9F\x98\x80", u"\U0001F600"}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

struct SplitCase {
    const char* name;
    std::u16string text;
    std::vector<std::u16string> lines;
};

void PrintTo(const SplitCase& c, std::ostream* os) { *os << c.name; }

class SplitLines : public testing::TestWithParam<SplitCase> {};

TEST_P(SplitLines, BreaksAtEveryLineEnd) { EXPECT_EQ(text::split_lines(GetParam().text), GetParam().lines); }

// CR LF is one break, but LF CR is two, and CR CR LF is a lone CR followed by a CR LF, so both
// leave an empty line between. A break at the very end adds no further line: "\r\n" gives one
// empty line, while empty text gives none.
INSTANTIATE_TEST_SUITE_P(
    Cases, SplitLines,
    testing::Values(SplitCase{"crlf", u"a\r\nb\r\n", {u"a", u"b"}}, SplitCase{"lf", u"a\nb", {u"a", u"b"}},
                    SplitCase{"lone_cr", u"a\rb\r", {u"a", u"b"}},
                    SplitCase{"mixed", u"a\r\n\nb\rc", {u"a", u"", u"b", u"c"}},
                    SplitCase{"cr_cr_lf", u"a\r\r\nb", {u"a", u"", u"b"}},
                    SplitCase{"lf_cr", u"a\n\rb", {u"a", u"", u"b"}}, SplitCase{"no_final_break", u"only", {u"only"}},
                    SplitCase{"empty", u"", {}}, SplitCase{"single_break", u"\r\n", {u""}},
                    SplitCase{"blank_lines_kept_untrimmed", u"  1\n\n x \n", {u"  1", u"", u" x "}}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

// decode_lines takes a shorter way for UTF-8; it must give what decoding then splitting gives,
// also where a broken sequence meets a line end.
class DecodeLinesAsDecodeThenSplit : public testing::TestWithParam<std::string> {};

TEST_P(DecodeLinesAsDecodeThenSplit, GivesTheSameLines) {
    const std::string& bytes = GetParam();
    // The two-step result is the reference, so an error shared by both ways would not show here;
    // the fixed cases above cover that.
    EXPECT_EQ(text::decode_lines(bytes, fake_ansi), text::split_lines(text::decode_text(bytes, fake_ansi)));
}

// In "a\xE6\x8A\r\n" the broken character must not swallow the CR after it. The unmarked case
// shows that the converter gets the bytes as a whole: its "ANSI:" prefix may appear on the first
// line but not on the second.
INSTANTIATE_TEST_SUITE_P(Cases, DecodeLinesAsDecodeThenSplit,
                         testing::Values("\xEF\xBB\xBF   1  \xE6\x96\x87\r\n   2  b.doc\r\n",
                                         "\xEF\xBB\xBF"
                                         "a\xE6\x8A\r\nb\xE6\nc\xF0\x9F\r",
                                         "\xEF\xBB\xBF\r\n\n\r\r\n\xFF",
                                         "\xEF\xBB\xBF"
                                         "a\n\rb\xC0\xAF",
                                         "\xEF\xBB\xBF", "\xB1\xA8\r\n\xB1\xA8",
                                         std::string("\xFF\xFE\x41\x00\x0D\x00\x0A\x00\x42\x00", 10)));

TEST(DecodeLines, VeryLongLineIsOneLine) {
    std::string bytes = "\xEF\xBB\xBF";
    // Ten MiB without a break, far beyond any likely fixed line buffer.
    bytes.append(10 * 1024 * 1024, 'x');
    bytes += "\r\nend";
    const auto lines = text::decode_lines(bytes, fake_ansi);
    // Must be an ASSERT, because the lines are indexed next and a shorter list would be read past
    // its end.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].size(), 10u * 1024 * 1024);
    EXPECT_EQ(lines[1], u"end");
}

}  // namespace
