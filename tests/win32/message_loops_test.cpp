// The one waiting policy of the window's thread: messages are handled during the wait, and a quit
// request that arrives meanwhile is posted again when the wait ends.
#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <thread>

#include "win32/message_loops.h"
#include "win32/unique_handle.h"

namespace {

// Global because a timer callback gets no pointer of the caller's; the test sets it to zero first.
int timer_ticks = 0;
void CALLBACK count_tick(HWND, UINT, UINT_PTR, DWORD) { ++timer_ticks; }

// Leaves this thread's queue empty for the next test.
void drain_queue() {
    // Messages are removed without being dispatched, and a pending WM_QUIT goes with them.
    MSG message;
    while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    }
}

TEST(WaitHandlingMessages, HandlesMessagesAndPostsAQuitRequestAgainAtTheEnd) {
    drain_queue();
    timer_ticks = 0;
    // Without a window the callback runs only when this thread dispatches WM_TIMER, so the ticks
    // show that messages were handled. At 10 ms a 300 ms wait has room for far more than the three
    // ticks needed.
    const UINT_PTR timer = ::SetTimer(nullptr, 0, 10, count_tick);
    ASSERT_NE(timer, 0u);
    ::PostQuitMessage(7);

    win32::wait_handling_messages(300);
    ::KillTimer(nullptr, timer);

    EXPECT_GT(timer_ticks, 2) << "the timer kept running during the wait";
    MSG message{};
    ASSERT_TRUE(::PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) << "the quit request is back";
    // The exit code must survive the reposting, not just the request.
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

    // The first event is manual-reset and still signalled, so a wait satisfied by any one object
    // would return true here. The wait needs both and runs out after 200 ms.
    EXPECT_FALSE(win32::wait_handling_messages({later.get(), never.get()}, 200)) << "one object never came";
}

// A top-level window with two buttons; a window marked as holding controls gets dialog keys.
class TwoButtons {
public:
    explicit TwoButtons(DWORD ex_style) {
        window_ = ::CreateWindowExW(ex_style, L"STATIC", L"", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 200, 100, nullptr,
                                    nullptr, nullptr, nullptr);
        first_ = button(1);
        second_ = button(2);
    }
    TwoButtons(const TwoButtons&) = delete;
    TwoButtons& operator=(const TwoButtons&) = delete;
    // Destroying the parent destroys both buttons with it.
    ~TwoButtons() { ::DestroyWindow(window_); }

    HWND first() const { return first_; }
    HWND second() const { return second_; }

private:
    HWND button(int id) {
        // The id also sets the place: button 1 lies at y = 40, button 2 at y = 80. WS_TABSTOP lets
        // Tab stop at them.
        return ::CreateWindowExW(0, L"BUTTON", L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, 40 * id, 80,
                                 30, window_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
    }
    HWND window_;
    HWND first_;
    HWND second_;
};

struct LoopCase {
    const char* name;
    std::function<void()> handle_queued;
};

void PrintTo(const LoopCase& c, std::ostream* os) { *os << c.name; }

class DialogKeys : public testing::TestWithParam<LoopCase> {};

// Each way of handling messages must treat the key alike: Tab goes from the first button to the
// second in the marked window and leaves the focus alone in the other.
TEST_P(DialogKeys, TabMovesTheFocusOnlyInAWindowMarkedAsHoldingControls) {
    for (const bool marked : {true, false}) {
        SCOPED_TRACE(marked ? "marked" : "not marked");
        drain_queue();
        TwoButtons window(marked ? WS_EX_CONTROLPARENT : 0);
        ::SetFocus(window.first());
        ASSERT_EQ(::GetFocus(), window.first());
        ::PostMessageW(window.first(), WM_KEYDOWN, VK_TAB, 0);
        GetParam().handle_queued();
        EXPECT_EQ(::GetFocus(), marked ? window.second() : window.first());
    }
    drain_queue();
}

INSTANTIATE_TEST_SUITE_P(Loops, DialogKeys,
                         testing::Values(LoopCase{"pending_messages", [] { win32::process_pending_messages(); }},
                                         LoopCase{"wait", [] { win32::wait_handling_messages(50); }},
                                         LoopCase{"message_loop",
                                                  [] {
                                                      ::PostQuitMessage(0);
                                                      // The quit request is posted before the loop starts,
                                                      // yet WM_QUIT is delivered only once no posted
                                                      // messages are left, so the Tab key is handled first
                                                      // and the loop then ends.
                                                      win32::run_message_loop();
                                                  }}),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

}  // namespace
