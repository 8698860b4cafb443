// The one waiting policy of the window's thread: messages are handled during the wait, and a quit
// request that arrives meanwhile is posted again when the wait ends.
#include <windows.h>

#include <gtest/gtest.h>

#include <thread>

#include "win32/message_pump.h"
#include "win32/unique_handle.h"

namespace {

int timer_ticks = 0;
void CALLBACK count_tick(HWND, UINT, UINT_PTR, DWORD) { ++timer_ticks; }

// Leaves this thread's queue empty for the next test.
void drain_queue() {
    MSG message;
    while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    }
}

TEST(WaitHandlingMessages, HandlesMessagesAndPostsAQuitRequestAgainAtTheEnd) {
    drain_queue();
    timer_ticks = 0;
    const UINT_PTR timer = ::SetTimer(nullptr, 0, 10, count_tick);
    ASSERT_NE(timer, 0u);
    ::PostQuitMessage(7);

    win32::wait_handling_messages(300);
    ::KillTimer(nullptr, timer);

    EXPECT_GT(timer_ticks, 2) << "the timer kept running during the wait";
    MSG message{};
    ASSERT_TRUE(::PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) << "the quit request is back";
    EXPECT_EQ(message.wParam, 7u);
    drain_queue();
}

TEST(WaitHandlingMessages, EndsWhenTheObjectsAreSignalledOrTheTimeHasPassed) {
    drain_queue();
    win32::unique_handle later(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
    win32::unique_handle never(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
    std::thread signaller([event = later.get()] {
        ::Sleep(50);
        ::SetEvent(event);
    });
    EXPECT_TRUE(win32::wait_handling_messages({later.get()}, 10000));
    signaller.join();

    EXPECT_FALSE(win32::wait_handling_messages({later.get(), never.get()}, 200)) << "one object never came";
}

}  // namespace
