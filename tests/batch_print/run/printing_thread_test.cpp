// What the printing thread reports reaches the window's thread through a window message, each
// report under a guard of its own: here a real printing thread, and a plain window of this thread.
#include <gtest/gtest.h>
#include <windows.h>

#include <exception>
#include <stdexcept>
#include <string>
#include <vector>

#include "batch_print/run/printing_thread.h"
#include "eventually.h"

namespace {

// Messages from WM_APP upwards are free for an application's own use. PrintingReports gets this
// same number, which is how the window procedure recognises its messages.
constexpr UINT kReportMessage = WM_APP + 7;
// A window procedure is a plain function and cannot capture the test's local object, so it reaches
// it through this pointer. While it is null, a report message goes to the default handling.
batch_print::PrintingReports* delivered_reports = nullptr;

LRESULT CALLBACK deliver_reports(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == kReportMessage && delivered_reports) {
        delivered_reports->deliver();
        return 0;
    }
    return ::DefWindowProcW(window, message, wparam, lparam);
}

// Empties this thread's queue and returns instead of blocking, so the caller can look at its
// condition again between rounds.
void handle_messages() {
    MSG message;
    while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageW(&message);
}

// The pointer must not be null, as rethrowing a null one is undefined. An exception not derived
// from std::exception passes through to the caller.
std::string text_of(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return e.what();
    }
}

TEST(PrintingReports, AReportThatRaisesTakesNothingElseWithItAndTheThreadsEndAlwaysComes) {
    WNDCLASSW type{};
    type.lpfnWndProc = deliver_reports;
    type.hInstance = ::GetModuleHandleW(nullptr);
    type.lpszClassName = L"PrintingReportsTestWindow";
    ::RegisterClassW(&type);
    // A message-only window is never shown, yet it receives posted messages like any other.
    HWND window =
        ::CreateWindowW(type.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, type.hInstance, nullptr);
    ASSERT_NE(window, nullptr);

    std::vector<std::string> shown;
    std::vector<std::string> failures;
    batch_print::PrintingReports reports(kReportMessage,
                                         [&](const std::exception_ptr& error) { failures.push_back(text_of(error)); });
    // The window and the pointer are both set before the thread starts, so even its first report
    // has somewhere to go.
    reports.deliver_to(window);
    delivered_reports = &reports;

    bool ended = false;
    std::string ended_with;
    {
        // The middle report raises, and then the thread's own work does. The first error must land
        // in failures without holding back "third", and the second must come to the end callback,
        // after the reports shown before it.
        batch_print::PrintingThread thread(
            reports,
            [&shown](batch_print::PrintingThread& running) {
                running.show([&shown] { shown.push_back("first"); });
                running.show([] { throw std::runtime_error("the list view is gone"); });
                running.show([&shown] { shown.push_back("third"); });
                throw std::runtime_error("the copies do not convert");
            },
            [&](std::exception_ptr error) {
                ended = true;
                // A null pointer here stands for an end without an exception, and text_of cannot
                // take one.
                ended_with = error ? text_of(error) : "";
                shown.push_back("end");
            });
        // The window belongs to this thread, so messages posted to it are handled only while this
        // loop dispatches them; sleeping alone would leave them in the queue.
        ASSERT_TRUE(test_support::eventually([&] {
            handle_messages();
            return ended;
        })) << "the thread's end did not come";
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"first", "third", "end"}));
    EXPECT_EQ(failures, std::vector<std::string>{"the list view is gone"});
    EXPECT_EQ(ended_with, "the copies do not convert");

    delivered_reports = nullptr;
    ::DestroyWindow(window);
}

}  // namespace
