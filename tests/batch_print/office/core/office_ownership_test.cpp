/*
 * Checks the decisions that keep the user's own Office work apart from the tool's. One table asks
 * whether a whole instance is the tool's, judged by how it was started, its window and its open
 * files. Another asks whether the document that Open returned is the tool's, judged by the file
 * counts before and after and by its name. In both, a fact that could not be learnt counts against
 * the tool. The path comparison and the texts shown to the user are checked on their own.
 */
#include "batch_print/office/core/office_ownership.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "common/utf.h"

namespace {

using batch_print::InstanceFacts;
using batch_print::OpenedFile;

// The expected texts are narrow literals, so these comparisons need a build that stores such
// literals as UTF-8.
std::string u8(const std::u16string& text) { return text::utf16_to_utf8(text); }

// Shared by both tables: a file the tool opened in the first, the file it asked Open for in the
// second.
const std::u16string kToolsFile = u"D:\\文档\\报告.doc";

struct InstanceCase {
    const char* name;
    // Filled by position: started by the tool, has a window showing, files open. The last two can
    // be std::nullopt when unknown, and the rows expect false for either.
    InstanceFacts facts;
    std::vector<std::u16string> tools_files;
    bool tools;
};

void PrintTo(const InstanceCase& c, std::ostream* out) { *out << c.name; }

class OfficeInstanceOwnership : public testing::TestWithParam<InstanceCase> {};

TEST_P(OfficeInstanceOwnership, OnlyAnInstanceShownToBeTheToolsIsItsOwn) {
    EXPECT_EQ(batch_print::is_tools_instance(GetParam().facts, GetParam().tools_files), GetParam().tools);
}

using Files = std::vector<std::u16string>;

INSTANTIATE_TEST_SUITE_P(
    Table, OfficeInstanceOwnership,
    testing::Values(
        InstanceCase{"started_hidden_empty", {true, false, Files{}}, {}, true},
        InstanceCase{"started_hidden_with_the_tools_file", {true, false, Files{kToolsFile}}, {kToolsFile}, true},
        InstanceCase{"the_tools_file_named_otherwise", {true, false, Files{u"d:/文档//报告.DOC"}}, {kToolsFile}, true},
        // The tool's file was closed already: what is left must be the tool's too.
        InstanceCase{"holding_less_than_the_tool_opened", {true, false, Files{}}, {kToolsFile}, true},
        InstanceCase{
            "a_file_of_the_users_beside", {true, false, Files{kToolsFile, u"D:\\mine.doc"}}, {kToolsFile}, false},
        InstanceCase{"a_file_of_the_users_only", {true, false, Files{u"D:\\mine.doc"}}, {}, false},
        InstanceCase{"a_window_of_its_own", {true, true, Files{}}, {}, false},
        InstanceCase{"window_unknown", {true, std::nullopt, Files{}}, {}, false},
        InstanceCase{"files_unknown", {true, false, std::nullopt}, {}, false},
        // Attached to a running instance: never the tool's, whatever it shows.
        InstanceCase{"not_started_by_the_tool", {false, false, Files{}}, {}, false}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

// The result is an index into the list, counted from 0: the match is the second entry, so 1.
// Letter case and the direction of slashes make no difference; no match and an empty list both
// give std::nullopt.
TEST(OfficeFileNames, AreFoundAmongTheOpenOnesAsWindowsComparesPaths) {
    EXPECT_EQ(batch_print::find_open_file({u"C:\\x.doc", u"C:\\Docs\\A.doc"}, u"c:/docs/a.doc"), 1u);
    EXPECT_EQ(batch_print::find_open_file({u"C:\\x.doc"}, u"C:\\y.doc"), std::nullopt);
    EXPECT_EQ(batch_print::find_open_file({}, u"C:\\y.doc"), std::nullopt);
}

struct OpenedCase {
    const char* name;
    // Number of files open before the call to Open; std::nullopt when they could not be listed.
    std::optional<std::size_t> before;
    std::optional<std::size_t> after;
    // The full name of the document that Open handed back; it may be empty.
    std::u16string returned;
    OpenedFile opened;
};

void PrintTo(const OpenedCase& c, std::ostream* out) { *out << c.name; }

class OpenResult : public testing::TestWithParam<OpenedCase> {};

TEST_P(OpenResult, IsTheToolsOnlyWhenNewAndNamedAsTheFile) {
    EXPECT_EQ(batch_print::opened_file(GetParam().before, GetParam().after, GetParam().returned, kToolsFile),
              GetParam().opened);
}

// The name is judged before the count: with 1 open before and after, the tool's file is
// AlreadyOpen, but mine.doc is NotTheFile. Only a matching name with a count that grew, such as 2
// to 3, gives ToolsOwn.
INSTANTIATE_TEST_SUITE_P(
    Table, OpenResult,
    testing::Values(OpenedCase{"new", 0, 1, kToolsFile, OpenedFile::ToolsOwn},
                    OpenedCase{"new_beside_others", 2, 3, u"d:/文档/报告.DOC", OpenedFile::ToolsOwn},
                    // Open handed back the document that was open already.
                    OpenedCase{"open_already", 1, 1, kToolsFile, OpenedFile::AlreadyOpen},
                    OpenedCase{"another_file", 0, 1, u"D:\\文档\\报告 (2).doc", OpenedFile::NotTheFile},
                    OpenedCase{"another_file_open_already", 1, 1, u"D:\\mine.doc", OpenedFile::NotTheFile},
                    OpenedCase{"nameless", 0, 1, u"", OpenedFile::NotTheFile},
                    // The files could not be listed before or after: the file is not shown to be new.
                    OpenedCase{"count_before_unknown", std::nullopt, 1, kToolsFile, OpenedFile::AlreadyOpen},
                    OpenedCase{"count_after_unknown", 0, std::nullopt, kToolsFile, OpenedFile::AlreadyOpen}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

// The program name is put into the text as given, so Office and WPS names share one wording. The
// last note is in English, unlike the others.
TEST(OfficeOwnershipTexts, SayWhyAnEntryWasNotPrintedOrAnInstanceLeft) {
    EXPECT_EQ(u8(batch_print::already_open_unsaved_reason(u"WPS 文字")), "文件已在 WPS 文字中打开，且有未保存的修改");
    EXPECT_EQ(u8(batch_print::already_open_unsaved_reason(u"Word")), "文件已在 Word 中打开，且有未保存的修改");
    EXPECT_EQ(u8(batch_print::already_open_note(u"Excel")), "文件已在 Excel 中打开，按原样打印，未关闭");
    EXPECT_EQ(u8(batch_print::already_open_note(u"WPS 表格")), "文件已在 WPS 表格中打开，按原样打印，未关闭");
    EXPECT_EQ(u8(batch_print::left_in_users_hands_note(u"WPS 表格")), "WPS 表格 left running (in the user's hands)");
}

}  // namespace
