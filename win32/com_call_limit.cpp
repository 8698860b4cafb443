#include "com_call_limit.h"

#include "win32_error.h"

namespace win32 {
namespace {

thread_local com_call_limit* current_limit = nullptr;

constexpr DWORD check_period_ms = 100;

}  // namespace

com_call_limit::com_call_limit(DWORD limit_ms, std::function<bool()> end, DWORD notice_ms,
                               std::function<void()> waiting)
    : limit_ms_(limit_ms),
      notice_ms_(notice_ms),
      end_(std::move(end)),
      waiting_(std::move(waiting)),
      outer_(current_limit) {
    if (!settled_event_) throw_last_error(L"无法为 Office 调用设定时限。");
    // A call that no timer watches could wait for ever: it is not made.
    if (!::CreateTimerQueueTimer(&timer_, nullptr, on_timer, this, check_period_ms, check_period_ms, WT_EXECUTEDEFAULT))
        throw_last_error(L"无法为 Office 调用设定时限。");
    current_limit = this;
}

com_call_limit::~com_call_limit() {
    // Waits for a callback that is running, so it never sees a destroyed object.
    if (timer_) ::DeleteTimerQueueTimer(nullptr, timer_, INVALID_HANDLE_VALUE);
    current_limit = outer_;
}

com_call_limit* com_call_limit::current() { return current_limit; }

void com_call_limit::cancel() {
    ::InterlockedExchange(&cancelled_, 1);
    end_once();
}

void com_call_limit::end_once() {
    if (::InterlockedExchange(&ended_, 1) != 0) return;
    bool ended_process = false;
    try {
        ended_process = end_ && end_();
    } catch (...) {
        // Taken as no process ended: the waiting thread then walks away from the call.
    }
    ::InterlockedExchange(&process_ended_, ended_process ? 1 : 0);
    ::InterlockedExchange(&settled_, 1);
    ::SetEvent(settled_event_.get());
    // Wakes the waiting thread, so it sees the limit settled.
    ::PostThreadMessageW(thread_, WM_NULL, 0, 0);
}

void com_call_limit::wait_until_settled() const { ::WaitForSingleObject(settled_event_.get(), INFINITE); }

void CALLBACK com_call_limit::on_timer(void* context, BOOLEAN) {
    auto* self = static_cast<com_call_limit*>(context);
    const DWORD elapsed = ::GetTickCount() - self->start_;
    if (elapsed >= self->limit_ms_) self->end_once();
    if (elapsed >= self->notice_ms_ && ::InterlockedExchange(&self->notice_posted_, 1) == 0)
        ::PostThreadMessageW(self->thread_, WM_NULL, 0, 0);
}

void com_call_limit::check_notice() {
    if (ended() || noticed_ || ::GetTickCount() - start_ < notice_ms_) return;
    noticed_ = true;
    try {
        if (waiting_) waiting_();
    } catch (...) {
        // The notice only informs; the call goes on waiting within its limit either way.
    }
    if (cancel_at_notice_) cancel();
}

}  // namespace win32
