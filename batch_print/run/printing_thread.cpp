#include "batch_print/run/printing_thread.h"

#include <utility>

#include "win32/com_apartment.h"
#include "win32/message_loops.h"
#include "win32/scope_exit.h"
#include "win32/win32_error.h"

namespace batch_print {

void PrintingReports::post(Report report) {
    const std::lock_guard guard(lock_);
    queued_.push_back(std::move(report));
    post_message_once();
}

void PrintingReports::prepare_end(const void* thread, Report end) {
    const std::lock_guard guard(lock_);
    end_thread_ = thread;
    end_ = std::move(end);
    end_posted_ = false;
}

void PrintingReports::withdraw_end(const void* thread) noexcept {
    const std::lock_guard guard(lock_);
    if (end_thread_ != thread) return;
    end_thread_ = nullptr;
    end_ = nullptr;
    end_posted_ = false;
}

void PrintingReports::post_end() noexcept {
    const std::lock_guard guard(lock_);
    end_posted_ = true;
    post_message_once();
}

void PrintingReports::post_message_once() {
    if (message_on_its_way_) return;
    message_on_its_way_ = ::PostMessageW(window_, message_, 0, 0) != FALSE;
}

void PrintingReports::deliver() {
    if (delivering_) return;
    delivering_ = true;
    const win32::scope_exit delivered([this] { delivering_ = false; });
    for (;;) {
        std::vector<Report> reports;
        Report end;
        {
            const std::lock_guard guard(lock_);
            message_on_its_way_ = false;
            reports.swap(queued_);
            if (end_posted_) {
                end = std::move(end_);
                end_thread_ = nullptr;
                end_ = nullptr;
                end_posted_ = false;
            }
        }
        if (reports.empty() && !end) return;
        for (const Report& report : reports) run_guarded(report);
        if (end) run_guarded(end);
    }
}

void PrintingReports::run_guarded(const Report& report) noexcept {
    try {
        report();
    } catch (...) {
        try {
            failed_(std::current_exception());
        } catch (...) {  // the failure could not even be told: the next report runs all the same
        }
    }
}

PrintingThread::PrintingThread(PrintingReports& reports, Work work, Done done) : reports_(reports) {
    if (!let_go_) win32::throw_last_error(L"无法开始打印。");
    // Copied before `done` runs: it may let go of this thread.
    reports_.prepare_end(this, [this, done = std::move(done)] {
        const std::exception_ptr error = error_;
        done(error);
    });
    try {
        thread_ = std::thread([this, work = std::move(work)] { run(work); });
    } catch (const std::system_error& error) {
        reports_.withdraw_end(this);
        throw win32::win32_error(L"无法开始打印。", static_cast<DWORD>(error.code().value()));
    }
}

PrintingThread::~PrintingThread() {
    stop_.request();
    ::SetEvent(let_go_.get());
    if (thread_.joinable()) thread_.join();
    reports_.withdraw_end(this);
}

void PrintingThread::run(const Work& work) noexcept {
    try {
        const win32::com_apartment apartment;  // pictures are decoded through COM
        work(*this);
    } catch (...) {
        error_ = std::current_exception();
    }
    reports_.post_end();
}

void PrintingThread::ask_window(PrintingReports::Report question) {
    const auto answered = std::make_shared<win32::unique_handle>(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
    if (!*answered) win32::throw_last_error(L"无法显示消息。");
    reports_.post([question = std::move(question), answered] {
        const win32::scope_exit answer([&answered] { ::SetEvent(answered->get()); });
        question();
    });
    win32::wait_for_any_handling_messages({answered->get(), let_go_.get()});
}

}  // namespace batch_print
