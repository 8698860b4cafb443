#include "batch_print/list/core/print_entry.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "batch_print/list/core/integer_text.h"
#include "common/utf.h"

namespace {

using batch_print::EntryKind;

struct ParseCase {
    const char* name;
    std::u16string entry;
    std::u16string document_folder;
    int copies;
    std::u16string full_path;
    EntryKind kind;
};

void PrintTo(const ParseCase& c, std::ostream* os) { *os << c.name; }

class ParseEntryCases : public testing::TestWithParam<ParseCase> {};

TEST_P(ParseEntryCases, GivesCopiesPathAndKind) {
    const auto& c = GetParam();
    const auto entry = batch_print::parse_entry(c.entry, c.document_folder);
    EXPECT_EQ(entry.copies, c.copies);
    EXPECT_EQ(entry.full_path, c.full_path);
    EXPECT_EQ(entry.kind, c.kind);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ParseEntryCases,
    testing::Values(
        ParseCase{"word_document", u"   3  report.doc", u"D:\\docs\\", 3, u"D:\\docs\\report.doc", EntryKind::WordDoc},
        // The tail after "&" is not part of the path, but it decides the kind.
        ParseCase{"ampersand_tail", u"  12  a\\b.xlsx&Quarterly", u"D:\\docs\\", 12, u"D:\\docs\\a\\b.xlsx",
                  EntryKind::Other},
        ParseCase{"tail_after_ampersand_decides", u"   1  a.txt&x.doc", u"C:\\", 1, u"C:\\a.txt", EntryKind::WordDoc},
        ParseCase{"first_ampersand_only", u"   1  a&b&c.jpg", u"C:\\", 1, u"C:\\a", EntryKind::Picture},
        ParseCase{"zero_copies", u" 0    a.jpg", u"", 0, u"a.jpg", EntryKind::Picture},
        ParseCase{"negative_copies", u"  -2  a.xls", u"C:\\", -2, u"C:\\a.xls", EntryKind::ExcelBook},
        ParseCase{"tabs_and_controls_are_stripped", u"\t7\x01\x1f  b.docx", u"", 7, u"b.docx", EntryKind::WordDoc},
        ParseCase{"gap_is_never_read", u"9999XYc.jpeg", u"P\\", 9999, u"P\\c.jpeg", EntryKind::Picture},
        ParseCase{"folder_is_joined_as_it_is", u"   1  a.doc", u"D:\\docs", 1, u"D:\\docsa.doc", EntryKind::WordDoc},
        ParseCase{"chinese_name", u"   2  报告\\年度.DOCX", u"E:\\", 2, u"E:\\报告\\年度.DOCX", EntryKind::WordDoc},
        // Short texts: the copies field is what there is, the file part is empty.
        ParseCase{"copies_field_only", u"  5", u"C:\\", 5, u"C:\\", EntryKind::Other},
        ParseCase{"five_characters", u"   4 ", u"C:\\", 4, u"C:\\", EntryKind::Other}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

struct BadCopiesCase {
    const char* name;
    std::u16string entry;
};

void PrintTo(const BadCopiesCase& c, std::ostream* os) { *os << c.name; }

class ParseEntryBadCopies : public testing::TestWithParam<BadCopiesCase> {};

TEST_P(ParseEntryBadCopies, RaisesConversionErrorNamingTheField) {
    try {
        batch_print::parse_entry(GetParam().entry, u"C:\\");
        FAIL() << "no error";
    } catch (const batch_print::ConversionError& e) {
        EXPECT_NE(std::string(e.what()).find("'"), std::string::npos);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ParseEntryBadCopies,
                         testing::Values(BadCopiesCase{"empty_line", u""}, BadCopiesCase{"blank_field", u"      a.doc"},
                                         BadCopiesCase{"letters", u"abcd  a.doc"},
                                         BadCopiesCase{"inner_blank", u"1 2   a.doc"},
                                         BadCopiesCase{"sign_only", u"  -   a.doc"}),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(parse_entry, ErrorTextNamesTheCopiesField) {
    try {
        batch_print::parse_entry(u" x1   a.doc", u"C:\\");
        FAIL() << "no error";
    } catch (const batch_print::ConversionError& e) {
        EXPECT_EQ(std::string(e.what()), "'x1' 不是有效的整数值");
    }
}

struct ClassifyCase {
    std::u16string text;
    EntryKind kind;
};

void PrintTo(const ClassifyCase& c, std::ostream* os) { *os << '"' << text::utf16_to_utf8(c.text) << '"'; }

class ClassifyCases : public testing::TestWithParam<ClassifyCase> {};

TEST_P(ClassifyCases, ByTheLastThreeOrFourCharacters) {
    EXPECT_EQ(batch_print::entry_kind_of(GetParam().text), GetParam().kind);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ClassifyCases,
    testing::Values(
        ClassifyCase{u"   1  a.doc", EntryKind::WordDoc}, ClassifyCase{u"   1  a.DocX", EntryKind::WordDoc},
        ClassifyCase{u"   1  MYDOC", EntryKind::WordDoc}, ClassifyCase{u"   1  a.xls", EntryKind::ExcelBook},
        ClassifyCase{u"   1  a.XLSX", EntryKind::ExcelBook}, ClassifyCase{u"   1  photo.jpg", EntryKind::Picture},
        ClassifyCase{u"   1  photo.JPEG", EntryKind::Picture}, ClassifyCase{u"   1  notes.txt", EntryKind::Other},
        ClassifyCase{u"   1  a.pdf", EntryKind::Other}, ClassifyCase{u"   1  a.doc ", EntryKind::Other},
        ClassifyCase{u"doc", EntryKind::WordDoc}, ClassifyCase{u"xlsx", EntryKind::ExcelBook},
        ClassifyCase{u"pg", EntryKind::Other}, ClassifyCase{u"", EntryKind::Other}));

}  // namespace
