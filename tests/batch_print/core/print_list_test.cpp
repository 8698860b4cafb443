/*
 * Checks the text and the check marks of print list entries. Two tables cover padding a text on
 * the left and replacing an entry's copies field, which is its first four characters. The
 * remaining tests start from a small sample list, change it in place and compare texts and marks
 * separately, so that a change to one that disturbs the other shows up.
 */
#include "batch_print/core/print_list.h"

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

// GoogleTest finds this through the argument's namespace and uses it in failure messages; the
// UTF-16 text is converted because the stream takes narrow characters.
void PrintTo(const PadCase& c, std::ostream* os) {
    *os << '"' << text::utf16_to_utf8(c.text) << "\" to " << c.width;
}

class PadLeftCases : public testing::TestWithParam<PadCase> {};

TEST_P(PadLeftCases, PadsWithBlanksAndNeverShortens) {
    EXPECT_EQ(batch_print::pad_left(GetParam().text, GetParam().width), GetParam().padded);
}

// The width is a minimum: "12345" at width 4 stays five characters long, and a zero or negative
// width returns the text as it is.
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

// The cut is by position, not by content: " 12 XYa.doc&tail" loses " 12 " and gains "   0", so the
// name follows the count directly.
TEST_P(RewriteCopiesCases, ReplacesTheFirstFourCharactersOnly) {
    EXPECT_EQ(batch_print::with_copies(GetParam().entry, GetParam().count), GetParam().rewritten);
}

// An entry shorter than four characters is replaced whole, so "ab" becomes "   5". A count wider
// than the field is not cut: 12345 makes the entry one character longer and moves the name one
// place to the right.
INSTANTIATE_TEST_SUITE_P(Cases, RewriteCopiesCases,
                         testing::Values(RewriteCase{u"   3  report.doc", 25, u"  25  report.doc"},
                                         RewriteCase{u"   3  report.doc", 9999, u"9999  report.doc"},
                                         RewriteCase{u"   3  report.doc", 1, u"   1  report.doc"},
                                         RewriteCase{u" 12 XYa.doc&tail", 0, u"   0XYa.doc&tail"},
                                         RewriteCase{u"   3  报告.doc", 7, u"   7  报告.doc"},
                                         RewriteCase{u"", 5, u"   5"}, RewriteCase{u"ab", 5, u"   5"},
                                         RewriteCase{u"   1  a", 12345, u"12345  a"},
                                         RewriteCase{u"   1  a", -2, u"  -2  a"}));

// The middle entry is the unchecked one, so inverting gives a pattern that differs from all
// checked and from all unchecked.
PrintList sample() { return {{u"   1  a.doc", true}, {u"   2  b.xls", false}, {u"   3  c.jpg", true}}; }

std::vector<bool> marks(const PrintList& list) {
    std::vector<bool> result;
    for (const auto& item : list) result.push_back(item.checked);
    return result;
}

// The steps build on each other: each call starts from the marks the previous one left. The text
// is compared at the end because changing marks must not touch it.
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
    // A copy taken after unchecking, so the comparison covers just the effect of setting the
    // copies.
    const auto before = list;
    batch_print::set_copies_of_checked(list, 9);
    for (size_t i = 0; i < list.size(); ++i) EXPECT_EQ(list[i].text, before[i].text);
}

// A blank line keeps its place as an empty, checked entry, so entry positions match line
// positions.
TEST(print_list_from_lines, OneCheckedEntryPerLineBlankLinesIncluded) {
    const auto list = batch_print::print_list_from_lines({u"   1  a.doc", u"", u"   2  b.jpg"});
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[1].text, u"");
    EXPECT_EQ(marks(list), (std::vector<bool>{true, true, true}));
}

}  // namespace
