// The real Gravelin.exe on a machine without Word and Excel and without WPS Office: a Wine prefix
// of its own in which no such class is registered. Each document and workbook fails at once and
// says so.
#include <gtest/gtest.h>
#include <windows.h>
#include <objbase.h>

#include <string>

#include "child_process.h"
#include "gravelin_test_support.h"
#include "scratch_folder.h"
#include "win32/com_apartment.h"

namespace {

using namespace gravelin_test;
using test_support::ChildProcess;
using test_support::ScratchFolder;

// CLSIDFromProgID fails for a name that has no class in the registry, so the result code is the
// whole answer and the id it fills in is dropped.
bool registered(const wchar_t* prog_id) {
    CLSID class_id{};
    return SUCCEEDED(::CLSIDFromProgID(prog_id, &class_id));
}

TEST(GravelinWithoutOffice, EachDocumentAndWorkbookFailsAtOnceSayingOfficeIsNotInstalled) {
    {
        // The apartment lasts for this block alone and is gone before the tool starts. A failed
        // check here ends the test early, so a wrongly set up prefix is reported as such and not
        // as a wrong record.
        const win32::com_apartment apartment;
        ASSERT_FALSE(registered(L"Word.Application")) << "this prefix must have no Word";
        ASSERT_FALSE(registered(L"Excel.Application")) << "this prefix must have no Excel";
        for (const wchar_t* wps : {L"KWPS.Application", L"WPS.Application", L"KET.Application", L"ET.Application"})
            ASSERT_FALSE(registered(wps)) << "this prefix must have no WPS Office";
    }
    ScratchFolder docs;
    test_support::write_file(docs.file(L"a.doc"), "content");
    test_support::write_file(docs.file(L"b.xlsx"), "content");
    ScratchFolder temp;
    // The second line holds "1", the value that the automatic runs hand over.
    test_support::write_file(temp.file(L"GravelinParaSP.Dat"),
                             utf8_with_mark({docs.path(), L"1", L"40", L"30", L"700", L"500", L"210", L"297"}));
    test_support::write_file(temp.file(L"GravelinDataSP.Dat"), crlf({"   1  a.doc", "   1  b.xlsx"}));
    // The path goes into TMP and TEMP without its last character; pop_back needs it not to be
    // empty.
    auto folder = temp.path();
    folder.pop_back();

    ChildProcess gravelin(gravelin_program(), {{L"TMP", folder}, {L"TEMP", folder}});
    const auto ended = end_after_the_notice(gravelin, temp, 60s);
    EXPECT_TRUE(ended.waited) << "the run ends by itself, and its notice waits to be seen";
    ASSERT_EQ(ended.exit_code, 0u);

    const std::string record = test_support::read_file(temp.file(L"GravelinPrintLog.txt"));
    // The tab before the reason and the line end after it are part of the search: the reason must
    // be the last field, with no note behind it.
    EXPECT_NE(record.find("a.doc\t失败：未安装 Word 或 WPS 文字\r\n"), std::string::npos) << record;
    EXPECT_NE(record.find("b.xlsx\t失败：未安装 Excel 或 WPS 表格\r\n"), std::string::npos) << record;
    EXPECT_NE(record.find("\tend\tcompleted\tprinted 0\tfailed 2\tskipped 0\tstopped 0\r\n"), std::string::npos)
        << record;
}

}  // namespace
