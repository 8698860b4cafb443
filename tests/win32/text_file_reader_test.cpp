/*
 * Checks how a text file becomes UTF-16 text: through the ANSI code page when it has no mark, as
 * nothing when it holds no text, and as an error naming the file when it is missing.
 */
#include "win32/text_file_reader.h"

#include <gtest/gtest.h>

#include "scratch_folder.h"
#include "win32/win32_error.h"

namespace {

using test_support::ScratchFolder;
using test_support::write_file;

TEST(TextFileReader, FileWithoutMarkIsReadInTheAnsiCodePage) {
    // The bytes below spell the expected name only in code page 936, so another locale stops the
    // test here.
    ASSERT_EQ(::GetACP(), 936u) << "the tests run under the Chinese locale";
    ScratchFolder folder;
    // The second line has no line end and must still count.
    write_file(folder.file(L"gbk.txt"), "   1  \xB1\xA8\xB8\xE6.doc\r\n   2  b.jpg");  // 报告 in GBK
    const auto lines = win32::read_text_file_lines(folder.file(L"gbk.txt"));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], u"   1  报告.doc");
    EXPECT_EQ(lines[1], u"   2  b.jpg");
}

TEST(TextFileReader, EmptyFileAndMarkOnlyFileHaveNoText) {
    ScratchFolder folder;
    write_file(folder.file(L"empty.txt"), "");
    write_file(folder.file(L"mark.txt"), "\xEF\xBB\xBF");
    for (const wchar_t* name : {L"empty.txt", L"mark.txt"}) {
        // Empty means no lines at all, not one empty line.
        EXPECT_TRUE(win32::read_text_file_lines(folder.file(name)).empty()) << name;
        EXPECT_TRUE(win32::read_text_file(folder.file(name)).empty()) << name;
    }
}

TEST(TextFileReader, MissingFileRaisesWithItsName) {
    ScratchFolder folder;
    try {
        win32::read_text_file_lines(folder.file(L"missing.Dat"));
        // Reached only when nothing was thrown; an exception of another type passes the catch and
        // fails the test too.
        FAIL() << "no error raised";
    } catch (const win32::win32_error& error) {
        EXPECT_EQ(error.code(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
        EXPECT_NE(std::string(error.what()).find("missing.Dat"), std::string::npos);
    }
}

}  // namespace
