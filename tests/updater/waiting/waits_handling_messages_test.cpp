// Waiting on the window's thread while its messages keep being handled.
#include <gtest/gtest.h>

#include "updater/waiting/waits_handling_messages.h"
#include "win32/unique_handle.h"

namespace {

using updater::delay_handling_messages;

// The window procedure of CountingWindow: a named CALLBACK, stdcall as the system calls it.
LRESULT CALLBACK count_app_messages(HWND counting, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_APP) ++*reinterpret_cast<int*>(::GetWindowLongPtrW(counting, GWLP_USERDATA));
    return ::DefWindowProcW(counting, message, wparam, lparam);
}

// Counts the messages that reach it.
class CountingWindow {
public:
    CountingWindow() {
        WNDCLASSW window_class{};
        window_class.lpfnWndProc = count_app_messages;
        window_class.lpszClassName = L"CountingWindow";
        ::RegisterClassW(&window_class);
        window = ::CreateWindowExW(0, L"CountingWindow", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
        ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&count));
    }
    ~CountingWindow() { ::DestroyWindow(window); }
    HWND window;
    int count = 0;
};

class DelayHandlingMessagesTime : public testing::TestWithParam<DWORD> {};

TEST_P(DelayHandlingMessagesTime, ReturnsOnceMoreThanTheTimeHasPassedHandlingMessages) {
    CountingWindow counter;
    ::PostMessageW(counter.window, WM_APP, 0, 0);
    const DWORD start = ::GetTickCount();
    delay_handling_messages(GetParam());
    EXPECT_GT(::GetTickCount() - start, GetParam());
    EXPECT_EQ(counter.count, 1);
}

INSTANTIATE_TEST_SUITE_P(Milliseconds, DelayHandlingMessagesTime, testing::Values(0u, 1u, 50u, 300u));

TEST(DelayHandlingMessages, QuitRequestIsPostedAgainAfterTheFullWait) {
    CountingWindow counter;
    ::PostQuitMessage(7);
    ::PostMessageW(counter.window, WM_APP, 0, 0);
    const DWORD start = ::GetTickCount();
    delay_handling_messages(100);
    EXPECT_GT(::GetTickCount() - start, 100u);
    EXPECT_EQ(counter.count, 1);
    MSG message{};
    ASSERT_TRUE(::PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(message.wParam, 7u);
}

TEST(WaitForObjectsHandlingMessages, TrueOnceAllAreSignalledFalseAtTheTimeout) {
    const win32::unique_handle set(::CreateEventW(nullptr, TRUE, TRUE, nullptr));
    const win32::unique_handle unset(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
    EXPECT_TRUE(updater::wait_for_objects_handling_messages({set.get()}, 1000));
    const DWORD start = ::GetTickCount();
    EXPECT_FALSE(updater::wait_for_objects_handling_messages({set.get(), unset.get()}, 100));
    EXPECT_GE(::GetTickCount() - start, 100u);
}

}  // namespace
