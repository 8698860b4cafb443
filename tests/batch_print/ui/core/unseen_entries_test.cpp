/*
 * Checks how lists of file names with their outcomes are joined, written as text and read back.
 * The count is kept apart from the names: it may be higher, and joining or a length limit can drop
 * names while the count stays whole. The text is the count on a line of its own, then a line for
 * each name with a tab before its outcome; the malformed texts tried here read as an empty list.
 */
#include "batch_print/ui/core/unseen_entries.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "common/utf.h"

namespace {

using batch_print::decoded;
using batch_print::encoded;
using batch_print::merged;
using batch_print::UnseenEntries;

TEST(UnseenEntries, MergedCountsBothAndNamesTheEarlierFirst) {
    const UnseenEntries earlier{3, {{u"a.doc", u"失败：x"}}};
    const UnseenEntries later{2, {{u"b.jpg", u"失败：文件不存在"}, {u"c.xls", u"已停止"}}};
    const UnseenEntries both = merged(earlier, later);
    EXPECT_EQ(both.count, 5u);
    ASSERT_EQ(both.named.size(), 3u);
    EXPECT_EQ(both.named[0].file_name, u"a.doc");
    EXPECT_EQ(both.named[2].file_name, u"c.xls");
    EXPECT_EQ(merged(UnseenEntries{}, later), later);
}

TEST(UnseenEntries, MergedKeepsAFewNamesAndCountsTheRest) {
    UnseenEntries many;
    for (int i = 0; i < 30; ++i) many.named.push_back({u"f.jpg", u"失败"});
    many.count = 30;
    const UnseenEntries both = merged(many, many);
    EXPECT_EQ(both.count, 60u);
    EXPECT_EQ(both.named.size(), batch_print::kUnseenNamesKept);
}

TEST(UnseenEntries, EncodedReadsBackWithControlCharactersMadeBlanks) {
    // Tab, CR and LF would break up the entry's line, so each becomes one blank; CR LF therefore
    // leaves two.
    const UnseenEntries entries{4, {{u"报告.docx", u"失败：Word\tsaid\r\nno"}, {u"b.jpg", u"失败：文件不存在"}}};
    const std::u16string text = encoded(entries, 1000);
    EXPECT_EQ(text, u"4\n报告.docx\t失败：Word said  no\nb.jpg\t失败：文件不存在\n");
    const UnseenEntries back = decoded(text);
    EXPECT_EQ(back.count, 4u);
    ASSERT_EQ(back.named.size(), 2u);
    EXPECT_EQ(back.named[0].outcome, u"失败：Word said  no");
}

TEST(UnseenEntries, EncodedWithinItsLimitCountsWhatDoesNotFit) {
    const UnseenEntries entries{2, {{u"a.doc", u"失败"}, {u"b.doc", u"失败"}}};
    // The count with its line end takes 2 units and the first entry 9, together 11 of 12; the
    // second would bring it to 20. With a limit of 1 even the count's line does not fit, and the
    // text is empty.
    const std::u16string text = encoded(entries, 12);
    EXPECT_EQ(text, u"2\na.doc\t失败\n");
    EXPECT_EQ(decoded(text), (UnseenEntries{2, {{u"a.doc", u"失败"}}}));
    EXPECT_EQ(encoded(entries, 1), u"");
}

struct Malformed {
    const char* label;
    std::u16string text;
};

void PrintTo(const Malformed& c, std::ostream* out) { *out << c.label; }

class UnseenEntriesMalformed : public testing::TestWithParam<Malformed> {};

// One bad line spoils the whole text: neither the count nor a good line before it is kept.
TEST_P(UnseenEntriesMalformed, ReadsAsNothing) { EXPECT_EQ(decoded(GetParam().text), UnseenEntries{}); }

INSTANTIATE_TEST_SUITE_P(
    Texts, UnseenEntriesMalformed,
    testing::Values(Malformed{"Empty", u""}, Malformed{"NoLineEnd", u"2"}, Malformed{"NotACount", u"two\n"},
                    Malformed{"SignedCount", u"-1\n"}, Malformed{"CountTooLarge", u"1000000000\n"},
                    Malformed{"MoreNamesThanTheCount", u"1\na\tx\nb\ty\n"}, Malformed{"LineWithoutTab", u"1\nab\n"},
                    Malformed{"ControlCharacterInAName", u"1\na\x01\tx\n"},
                    Malformed{"MoreNamesThanKept",
                              [] {
                                  // A count of 99 leaves room for these names, so it is the one
                                  // name too many, from the `<=` in the loop, that gets the text
                                  // refused.
                                  std::u16string text = u"99\n";
                                  for (std::size_t i = 0; i <= batch_print::kUnseenNamesKept; ++i) text += u"a\tx\n";
                                  return text;
                              }()}),
    [](const testing::TestParamInfo<Malformed>& param_info) { return std::string(param_info.param.label); });

}  // namespace
