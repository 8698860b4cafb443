#pragma once
// The main window's printing thread: a print run, or the close-time Office shutdown, as the work
// of a thread of its own. The window's thread never waits for it: it starts the thread, passes a
// stop request on, and shows what the thread reports, which crosses to it as posted messages
// (PrintingReports).
//
// A thread rather than a state machine driven by completion messages: every step of a run (an
// Office call, decoding and drawing a picture, spooling) blocks in a system call that has no
// completion to be told of, and the print run's order of steps stays one readable function.
#include <windows.h>

#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "batch_print/office/stop_request_event.h"
#include "win32/unique_handle.h"

namespace batch_print {

// What the printing thread asks the window's thread to do, in order: each report runs there when
// the window handles its message, each under a guard of its own, so that one that raises takes
// nothing else with it. The thread's end is prepared before it starts and posting it needs
// nothing, so it always reaches the window. Reports posted after the window went are dropped.
class PrintingReports {
public:
    using Report = std::function<void()>;
    // Told on the window's thread of a report that raised; the reports after it still run.
    using Failed = std::function<void(const std::exception_ptr& error)>;
    // message: the window's own message that delivers the reports; the window is named once it
    // exists, before any printing thread starts.
    PrintingReports(UINT message, Failed failed) : message_(message), failed_(std::move(failed)) {}
    void deliver_to(HWND window) noexcept { window_ = window; }
    PrintingReports(const PrintingReports&) = delete;
    PrintingReports& operator=(const PrintingReports&) = delete;

    // From any thread.
    void post(Report report);
    // On the window's thread, before a printing thread starts: what its end runs there. One
    // thread at a time.
    void prepare_end(const void* thread, Report end);
    // On the window's thread: the thread went before its end came.
    void withdraw_end(const void* thread) noexcept;
    // From the printing thread, once, as its last step: the prepared end follows the reports
    // posted before it.
    void post_end() noexcept;
    // On the window's thread, for its message: runs the reports queued so far. A report that
    // shows a box lets the window's loop run meanwhile: what comes then waits for its turn.
    void deliver();

private:
    void run_guarded(const Report& report) noexcept;
    // Under lock_: one delivering message is on its way at a time.
    void post_message_once();

    HWND window_ = nullptr;
    UINT message_;
    Failed failed_;
    bool delivering_ = false;  // on the window's thread
    std::mutex lock_;
    // Guarded by lock_:
    std::vector<Report> queued_;
    const void* end_thread_ = nullptr;
    Report end_;
    bool end_posted_ = false;
    bool message_on_its_way_ = false;
};

class PrintingThread {
public:
    // The thread's work, on it (in a COM apartment of its own), given the thread for its stop
    // request and its reports.
    using Work = std::function<void(PrintingThread& thread)>;
    // On the window's thread once the work has returned, with what it raised, if anything.
    using Done = std::function<void(std::exception_ptr error)>;

    // Starts the thread; raises win32_error when it cannot. `done` is told of the end however
    // the work ended.
    PrintingThread(PrintingReports& reports, Work work, Done done);
    PrintingThread(const PrintingThread&) = delete;
    PrintingThread& operator=(const PrintingThread&) = delete;
    // Stops the work, lets a question it waits on go unanswered, and waits for the thread. The
    // window lets go of it once it reported done, when the thread has nothing left to do.
    ~PrintingThread();

    const StopRequestEvent& stop() const noexcept { return stop_; }
    void request_stop() noexcept { stop_.request(); }

    // On the printing thread: shows something on the window's thread (a box the run waits for)
    // and waits until it has been shown and answered, or until the thread is let go of.
    void ask_window(PrintingReports::Report question);
    // On the printing thread: shows progress on the window's thread, without waiting.
    void show(PrintingReports::Report progress) { reports_.post(std::move(progress)); }

private:
    void run(const Work& work) noexcept;

    PrintingReports& reports_;
    std::exception_ptr error_;  // written by the printing thread before its end is posted
    StopRequestEvent stop_;
    win32::unique_handle let_go_{::CreateEventW(nullptr, TRUE, FALSE, nullptr)};
    std::thread thread_;
};

}  // namespace batch_print
