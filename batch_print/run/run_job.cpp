/*
 * Runs work on a thread of its own and sends closures back to the window's thread: post queues one
 * and posts a message, deliver takes what is queued and runs it. The end of the work goes through
 * the same queue, behind the reports the work posted before it.
 */
#include "batch_print/run/run_job.h"

#include <utility>

#include "win32/com_apartment.h"
#include "win32/message_loops.h"
#include "win32/win32_error.h"

namespace batch_print {

void RunReports::post(Report report) {
    {
        const std::lock_guard guard(lock_);
        queued_.push_back(std::move(report));
    }
    ::PostMessageW(window_, message_, 0, 0);
}

void RunReports::deliver() {
    std::vector<Report> reports;
    {
        // Swapped out under the lock but run outside it, so a report can post again without
        // deadlocking.
        const std::lock_guard guard(lock_);
        reports.swap(queued_);
    }
    for (const Report& report : reports) report();
}

RunJob::RunJob(RunReports& reports, Work work, Done done) : reports_(reports) {
    if (!let_go_) win32::throw_last_error(L"无法开始打印。");
    try {
        thread_ = std::thread([this, work = std::move(work), done = std::move(done)] { run(work, done); });
    } catch (const std::system_error& error) {
        throw win32::win32_error(L"无法开始打印。", static_cast<DWORD>(error.code().value()));
    }
}

RunJob::~RunJob() {
    // Both signals must precede join: a thread waiting in ask_window wakes on let_go_, and without
    // it join could wait forever.
    stop_.request();
    ::SetEvent(let_go_.get());
    if (thread_.joinable()) thread_.join();
}

void RunJob::run(const Work& work, const Done& done) noexcept {
    std::exception_ptr error;
    try {
        const win32::com_apartment apartment;  // pictures are decoded through COM
        work(*this);
    } catch (...) {
        error = std::current_exception();
    }
    try {
        reports_.post([done, error] { done(error); });
    } catch (...) {
        // No memory to report with: the window then never hears of the end; nothing else can tell it.
    }
}

void RunJob::ask_window(RunReports::Report question) {
    const auto answered = std::make_shared<win32::unique_handle>(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
    if (!*answered) win32::throw_last_error(L"无法显示消息。");
    reports_.post([question = std::move(question), answered] {
        // The destructor sets the event even when question throws; the shared handle stays open
        // for a report that runs after the wait was given up.
        const struct Answer {
            HANDLE event;
            ~Answer() { ::SetEvent(event); }
        } answer{answered->get()};
        question();
    });
    win32::wait_for_any_handling_messages({answered->get(), let_go_.get()});
}

}  // namespace batch_print
