// Kestrow's window in this test process: its layout at the screen's DPI when the functions
// newer than Windows 7 are not found, its run to the end, and a DPI change.
#include <windows.h>

#include <gtest/gtest.h>

#include <memory>

#include "message_box_answerer.h"
#include "scratch_folder.h"
#include "updater/outside_names.h"
#include "updater/ui/update_window.h"
#include "win32/newer_functions.h"
#include "win32/wide.h"

namespace {

int screen_dpi() {
    const HDC screen = ::GetDC(nullptr);
    const int dpi = ::GetDeviceCaps(screen, LOGPIXELSX);
    ::ReleaseDC(nullptr, screen);
    return dpi;
}

int at_dpi(int design, int dpi) { return ::MulDiv(design, dpi, 96); }

RECT placed(HWND control) {
    RECT rect{};
    ::GetWindowRect(control, &rect);
    ::MapWindowPoints(HWND_DESKTOP, ::GetParent(control), reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

void expect_hint_label_at(HWND window, int dpi) {
    const HWND hint = ::GetDlgItem(window, updater::kHintLabelId);
    ASSERT_NE(hint, nullptr);
    const RECT place = placed(hint);
    EXPECT_EQ(place.left, at_dpi(32, dpi));
    EXPECT_EQ(place.top, at_dpi(16, dpi));
    EXPECT_EQ(place.right - place.left, at_dpi(353, dpi));
    EXPECT_EQ(place.bottom - place.top, at_dpi(89, dpi));
}

// Handles this thread's messages until the window is gone or the time is up; takes the quit
// request that its end posts.
void run_until_closed(const updater::ui::UpdateWindow& window, DWORD timeout_ms) {
    const DWORD start = ::GetTickCount();
    while (window.handle() && ::GetTickCount() - start < timeout_ms) {
        ::MsgWaitForMultipleObjectsEx(0, nullptr, 50, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
        MSG message;
        while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            ::TranslateMessage(&message);
            ::DispatchMessageW(&message);
        }
    }
}

class UpdateWindowTest : public testing::Test {
protected:
    void SetUp() override { use_as_temporary_folder(temp); }
    void TearDown() override { win32::allow_newer_functions(true); }

    test_support::ScratchFolder temp;
};

// No update index lies beside this test program: the run shows its message and closes the window.
TEST_F(UpdateWindowTest, WithoutTheNewerFunctionsLaysOutAtTheScreenDpiAndRunsToItsEnd) {
    win32::allow_newer_functions(false);
    test_support::MessageBoxAnswerer answerer;
    updater::ui::UpdateWindow window;
    ::ShowWindow(window.handle(), SW_SHOWNORMAL);

    RECT client{};
    ::GetClientRect(window.handle(), &client);
    EXPECT_EQ(client.right, at_dpi(402, screen_dpi()));
    EXPECT_EQ(client.bottom, at_dpi(131, screen_dpi()));
    expect_hint_label_at(window.handle(), screen_dpi());

    run_until_closed(window, 20000);
    EXPECT_EQ(window.handle(), nullptr);
    ASSERT_EQ(answerer.seen().size(), 1u);
    EXPECT_EQ(answerer.seen()[0].text, win32::wide(updater::kNoIndexText));
    EXPECT_NE(test_support::read_file(temp.file(L"KestrowUpdateLog.txt")).find("\tend\tno index\t"), std::string::npos);
}

TEST_F(UpdateWindowTest, FollowsADpiChange) {
    updater::ui::UpdateWindow window;
    ::ShowWindow(window.handle(), SW_SHOWNORMAL);
    RECT suggested{100, 80, 100 + 700, 80 + 300};
    ::SendMessageW(window.handle(), WM_DPICHANGED, MAKEWPARAM(144, 144), reinterpret_cast<LPARAM>(&suggested));
    expect_hint_label_at(window.handle(), 144);
    RECT frame{};
    ::GetWindowRect(window.handle(), &frame);
    EXPECT_EQ(frame.left, suggested.left);
    EXPECT_EQ(frame.top, suggested.top);
    EXPECT_EQ(frame.right - frame.left, 700);

    ::PostMessageW(window.handle(), WM_CLOSE, 0, 0);  // before the update timer: closes at once
    run_until_closed(window, 5000);
    EXPECT_EQ(window.handle(), nullptr);
}

}  // namespace
