/*
 * Checks that an exception leaving a window's handler becomes one message box with its text, and
 * that the message loop goes on. Each test posts its messages before the loop starts; they are
 * taken in the order posted, so the quit comes last and run_message_loop returns its 7. The
 * answerer has to exist before the loop runs, since it deals with the box and keeps the text and
 * caption that the test compares.
 */
#include "win32/event_guard.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "message_box_answerer.h"
#include "win32/message_box.h"
#include "win32/message_loops.h"
#include "win32/window_base.h"

namespace {

constexpr UINT kThrow = WM_APP + 1;
constexpr UINT kCount = WM_APP + 2;
constexpr UINT kQuit = WM_APP + 3;

// A window whose handlers throw, count or end the loop, each on a message of its own.
class BarrierWindow : public win32::window_base<BarrierWindow> {
public:
    BarrierWindow() { create(0, L"EventGuardTestWindow", L"", WS_OVERLAPPEDWINDOW, nullptr); }
    ~BarrierWindow() { destroy(); }
    int counted = 0;

private:
    friend window_base;
    LRESULT handle_message(UINT message, WPARAM wparam, LPARAM lparam) {
        switch (message) {
            case kThrow: throw std::runtime_error("'x1' is not a valid integer value");
            case kCount: ++counted; return 0;
            case kQuit: ::PostQuitMessage(7); return 0;
        }
        return default_procedure(message, wparam, lparam);
    }
    void on_dpi_changed(UINT) {}
};

TEST(EventGuard, EscapingErrorBecomesOneMessageBoxAndTheLoopGoesOn) {
    win32::set_application_title(L"Gravelin");
    test_support::MessageBoxAnswerer answerer;
    BarrierWindow window;
    ::PostMessageW(window.handle(), kThrow, 0, 0);
    ::PostMessageW(window.handle(), kCount, 0, 0);
    ::PostMessageW(window.handle(), kQuit, 0, 0);
    // The loop handles the messages after the failing one and ends with the handler's quit code.
    EXPECT_EQ(win32::run_message_loop(), 7);
    // The count message was posted after the throwing one, so 1 proves that the loop outlived the
    // error.
    EXPECT_EQ(window.counted, 1);
    ASSERT_EQ(answerer.seen().size(), 1u);
    EXPECT_EQ(answerer.seen()[0].text, L"'x1' is not a valid integer value");
    EXPECT_EQ(answerer.seen()[0].caption, L"Gravelin");
    EXPECT_NE(window.handle(), nullptr);
}

TEST(EventGuard, HandlerWithoutErrorShowsNothing) {
    test_support::MessageBoxAnswerer answerer;
    BarrierWindow window;
    ::PostMessageW(window.handle(), kCount, 0, 0);
    ::PostMessageW(window.handle(), kQuit, 0, 0);
    // Reaches 7 only through kQuit, so the count before it has been handled.
    EXPECT_EQ(win32::run_message_loop(), 7);
    EXPECT_EQ(window.counted, 1);
    EXPECT_TRUE(answerer.seen().empty());
}

}  // namespace
