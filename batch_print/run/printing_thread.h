#pragma once
// The run's side of the main window: a print run, or the close-time Office shutdown, as a job on
// a thread of its own. The window's thread never waits for it: it starts the job, passes a stop
// on, and shows what the job reports, which crosses to it as posted messages (RunReports).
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

// What the run's side asks the window's thread to do, in order: each report runs there when
// the window handles its message, each under a guard of its own, so that one that raises takes
// nothing else with it. The job's end is prepared before its thread starts and posting it needs
// nothing, so it always reaches the window. Reports posted after the window went are dropped.
class RunReports {
public:
    using Report = std::function<void()>;
    // Told on the window's thread of a report that raised; the reports after it still run.
    using Failed = std::function<void(const std::exception_ptr& error)>;
    // message: the window's own message that delivers the reports; the window is named once it
    // exists, before any job starts.
    RunReports(UINT message, Failed failed) : message_(message), failed_(std::move(failed)) {}
    void deliver_to(HWND window) noexcept { window_ = window; }
    RunReports(const RunReports&) = delete;
    RunReports& operator=(const RunReports&) = delete;

    // From any thread.
    void post(Report report);
    // On the window's thread, before a job starts: what its end runs there. One job at a time.
    void prepare_end(const void* job, Report end);
    // On the window's thread: the job went before its end came.
    void withdraw_end(const void* job) noexcept;
    // From the job's thread, once, as its last step: the prepared end follows the reports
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
    const void* end_job_ = nullptr;
    Report end_;
    bool end_posted_ = false;
    bool message_on_its_way_ = false;
};

class RunJob {
public:
    // The job's work, on its thread (in a COM apartment of its own), given the job's stop.
    using Work = std::function<void(RunJob& job)>;
    // On the window's thread once the work has returned, with what it raised, if anything.
    using Done = std::function<void(std::exception_ptr error)>;

    // Starts the thread; raises win32_error when it cannot. `done` is told of the end however
    // the work ended.
    RunJob(RunReports& reports, Work work, Done done);
    RunJob(const RunJob&) = delete;
    RunJob& operator=(const RunJob&) = delete;
    // Stops the work, lets a question it waits on go unanswered, and waits for its thread. The
    // window lets go of a job once it reported done, when its thread has nothing left to do.
    ~RunJob();

    const RunStop& stop() const noexcept { return stop_; }
    void request_stop() noexcept { stop_.request(); }

    // On the job's thread: shows something on the window's thread (a box the run waits for) and
    // waits until it has been shown and answered, or until the job is let go of.
    void ask_window(RunReports::Report question);
    // On the job's thread: shows progress on the window's thread, without waiting.
    void show(RunReports::Report progress) { reports_.post(std::move(progress)); }

private:
    void run(const Work& work) noexcept;

    RunReports& reports_;
    std::exception_ptr error_;  // written by the job's thread before its end is posted
    RunStop stop_;
    win32::unique_handle let_go_{::CreateEventW(nullptr, TRUE, FALSE, nullptr)};
    std::thread thread_;
};

}  // namespace batch_print
