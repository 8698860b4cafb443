// A picture's copy when the print server is gone: Wine drops the printers it had from it, so there
// is no default printer.
#include <gtest/gtest.h>
#include <windows.h>
#include <objbase.h>
#include <winspool.h>

#include <cstdlib>
#include <string>

#include "batch_print/picture/picture_printing.h"
#include "batch_print/run/core/print_failure.h"
#include "message_box_answerer.h"

namespace {

TEST(PictureWithoutPrinter, ShowsTheMessageOnceAndThrowsTheReason) {
    ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    wchar_t name[256];
    DWORD size = 256;
    ASSERT_FALSE(::GetDefaultPrinterW(name, &size)) << "a printer is left from an earlier run";

    std::wstring file = L"Z:";
    for (char c : std::string(std::getenv("PICTURE_FIXTURES")) + "/landscape.jpg")
        file += c == '/' ? L'\\' : wchar_t(c);
    ASSERT_NE(::GetFileAttributesW(file.c_str()), INVALID_FILE_ATTRIBUTES);

    test_support::MessageBoxAnswerer answerer;
    std::u16string reason;
    try {
        batch_print::PictureCopies(nullptr, file, {210, 297}).print_copy();
    } catch (const batch_print::PrintFailure& failure) {
        reason = failure.reason();
    }
    ASSERT_EQ(answerer.seen().size(), 1u);
    EXPECT_EQ(answerer.seen()[0].text, L"没有打印机，请选择打印机！ ");
    EXPECT_EQ(reason, u"没有默认打印机");
    ::CoUninitialize();
}

}  // namespace
