#include "batch_print/list/core/print_list.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "common/utf.h"

namespace {

using batch_print::PrintList;

struct PadCase {
    std::u16string text;
    int width;
    std::u16string padded;
};

void PrintTo(const PadCase& c, std::ostream* os) { *os << '"' << text::utf16_to_utf8(c.text) << "\" to " << c.width; }

class PadLeftCases : public testing::TestWithParam<PadCase> {};

TEST_P(PadLeftCases, PadsWithBlanksAndNeverShortens) {
    EXPECT_EQ(batch_print::pad_left(GetParam().text, GetParam().width), GetParam().padded);
}

INSTANTIATE_TEST_SUITE_P(Cases, PadLeftCases,
                         testing::Values(PadCase{u"1", 4, u"   1"}, PadCase{u"25", 4, u"  25"},
                                         PadCase{u"9999", 4, u"9999"}, PadCase{u"12345", 4, u"12345"},
                                         PadCase{u"", 3, u"   "}, PadCase{u"ab", 0, u"ab"}, PadCase{u"ab", -1, u"ab"}));

struct RewriteCase {
    std::u16string entry;
    int count;
    std::u16string rewritten;
};

void PrintTo(const RewriteCase& c, std::ostream* os) {
    *os << '"' << text::utf16_to_utf8(c.entry) << "\" to " << c.count;
}

class RewriteCopiesCases : public testing::TestWithParam<RewriteCase> {};

TEST_P(RewriteCopiesCases, ReplacesTheFirstFourCharactersOnly) {
    EXPECT_EQ(batch_print::with_copies(GetParam().entry, GetParam().count), GetParam().rewritten);
}

INSTANTIATE_TEST_SUITE_P(Cases, RewriteCopiesCases,
                         testing::Values(RewriteCase{u"   3  report.doc", 25, u"  25  report.doc"},
                                         RewriteCase{u"   3  report.doc", 9999, u"9999  report.doc"},
                                         RewriteCase{u"   3  report.doc", 1, u"   1  report.doc"},
                                         RewriteCase{u" 12 XYa.doc&tail", 0, u"   0XYa.doc&tail"},
                                         RewriteCase{u"   3  报告.doc", 7, u"   7  报告.doc"},
                                         RewriteCase{u"", 5, u"   5"}, RewriteCase{u"ab", 5, u"   5"},
                                         RewriteCase{u"   1  a", 12345, u"12345  a"},
                                         RewriteCase{u"   1  a", -2, u"  -2  a"}));

PrintList sample() { return {{u"   1  a.doc", true}, {u"   2  b.xls", false}, {u"   3  c.jpg", true}}; }

std::vector<bool> marks(const PrintList& list) {
    std::vector<bool> result;
    for (const auto& item : list) result.push_back(item.checked);
    return result;
}

TEST(PrintListSelection, AllNoneAndInvertActOnEveryEntry) {
    auto list = sample();
    batch_print::invert_checks(list);
    EXPECT_EQ(marks(list), (std::vector<bool>{false, true, false}));
    batch_print::check_all(list);
    EXPECT_EQ(marks(list), (std::vector<bool>{true, true, true}));
    batch_print::uncheck_all(list);
    EXPECT_EQ(marks(list), (std::vector<bool>{false, false, false}));
    EXPECT_EQ(list[1].text, u"   2  b.xls");
}

TEST(set_copies_of_checked, RewritesCheckedEntriesOnlyAndKeepsMarks) {
    auto list = sample();
    batch_print::set_copies_of_checked(list, 25);
    EXPECT_EQ(list[0].text, u"  25  a.doc");
    EXPECT_EQ(list[1].text, u"   2  b.xls");
    EXPECT_EQ(list[2].text, u"  25  c.jpg");
    EXPECT_EQ(marks(list), (std::vector<bool>{true, false, true}));
}

TEST(set_copies_of_checked, NothingCheckedChangesNothing) {
    auto list = sample();
    batch_print::uncheck_all(list);
    const auto before = list;
    batch_print::set_copies_of_checked(list, 9);
    for (size_t i = 0; i < list.size(); ++i) EXPECT_EQ(list[i].text, before[i].text);
}

TEST(print_list_from_lines, OneCheckedEntryPerLineBlankLinesIncluded) {
    const auto list = batch_print::print_list_from_lines({u"   1  a.doc", u"", u"   2  b.jpg"});
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[1].text, u"");
    EXPECT_EQ(marks(list), (std::vector<bool>{true, true, true}));
}

}  // namespace

namespace {

std::vector<std::u16string> texts(const PrintList& list) {
    std::vector<std::u16string> result;
    for (const auto& item : list) result.emplace_back(item.text);
    return result;
}

struct FromTextCase {
    std::u16string text;
    std::vector<std::u16string> entries;
};

void PrintTo(const FromTextCase& c, std::ostream* os) {
    std::string shown;
    for (const char ch : text::utf16_to_utf8(c.text))
        shown += ch == '\r' ? "\\r" : ch == '\n' ? "\\n" : std::string(1, ch);
    *os << '"' << shown << '"';
}

class print_list_from_text : public testing::TestWithParam<FromTextCase> {};

TEST_P(print_list_from_text, OneCheckedEntryPerLineAsTheLinesAreSplit) {
    const auto list = batch_print::print_list_from_text(GetParam().text);
    EXPECT_EQ(texts(list), GetParam().entries);
    EXPECT_EQ(marks(list), std::vector<bool>(GetParam().entries.size(), true));
}

INSTANTIATE_TEST_SUITE_P(LineEnds, print_list_from_text,
                         testing::Values(FromTextCase{u"", {}}, FromTextCase{u"   1  a.doc", {u"   1  a.doc"}},
                                         FromTextCase{u"   1  a.doc\r\n", {u"   1  a.doc"}},
                                         FromTextCase{u"a\r\nb\nc\rd", {u"a", u"b", u"c", u"d"}},
                                         FromTextCase{u"a\r\n\r\nb\n\n", {u"a", u"", u"b", u""}},
                                         FromTextCase{u"\n\r", {u"", u""}},
                                         FromTextCase{u"图片.jpg\r\n", {u"图片.jpg"}}));

TEST(PrintListTexts, LongerAndShorterRewritesKeepEveryOtherEntry) {
    auto list = batch_print::print_list_from_text(u"   1  a.doc\r\n\r\n   3  c.jpg\r\n");
    batch_print::set_copies_of_checked(list, 7);
    EXPECT_EQ(texts(list), (std::vector<std::u16string>{u"   7  a.doc", u"   7", u"   7  c.jpg"}));
    // Texts that no longer fit where they were, then shorter ones, many times: the buffer is
    // packed on the way and the other entries stay as they are.
    const std::u16string long_text(300, u'x');
    for (int round = 0; round < 200; ++round) {
        list.set_text(1, long_text);
        list.set_text(1, u"b");
    }
    EXPECT_EQ(texts(list), (std::vector<std::u16string>{u"   7  a.doc", u"b", u"   7  c.jpg"}));
    list.set_text(1, list.text(2));
    EXPECT_EQ(list[1].text, u"   7  c.jpg");
    list.push_back(list.text(0), false);
    EXPECT_EQ(list[3].text, u"   7  a.doc");
    EXPECT_FALSE(list[3].checked);
}

TEST(PrintListTexts, AppendedListsFollowInOrderWithTheirMarks) {
    auto list = batch_print::print_list_from_text(u"a\r\nb\r\n");
    list.set_checked(1, false);
    PrintList more{{u"c", false}, {u"d", true}};
    list.append(std::move(more));
    EXPECT_EQ(texts(list), (std::vector<std::u16string>{u"a", u"b", u"c", u"d"}));
    EXPECT_EQ(marks(list), (std::vector<bool>{true, false, false, true}));
    PrintList empty;
    empty.append(std::move(list));
    EXPECT_EQ(texts(empty), (std::vector<std::u16string>{u"a", u"b", u"c", u"d"}));
}

}  // namespace
