#pragma once
// A time limit on a cross-process COM call that this thread waits for while the object lives.
//
// A thread-pool timer watches the time, so nothing depends on the waiting thread being woken:
// - when the limit passes, or cancel() is called, `end` runs once, at once (on the timer's
//   thread, or on the caller's for cancel); it ends the server's process, so the waiting call
//   returns with a failure. Once settled() and no process was ended, the waiting thread gives
//   the call up itself;
// - when the notice time passes, the timer posts a message to this thread, and the waiting
//   thread's check_notice() calls `waiting` on this thread, once.
#include <windows.h>

#include <functional>

#include "unique_handle.h"

namespace win32 {

class com_call_limit {
public:
    // Raises win32_error when no timer can watch the call: then the call must not be made.
    // end: ends the server's process; true when it ended one. Called on any thread.
    // waiting: called on this thread while the call waits, once the notice time has passed.
    com_call_limit(DWORD limit_ms, std::function<bool()> end, DWORD notice_ms, std::function<void()> waiting);
    com_call_limit(const com_call_limit&) = delete;
    com_call_limit& operator=(const com_call_limit&) = delete;
    ~com_call_limit();

    // The limit passed or cancel() was called.
    bool ended() const { return ended_ != 0; }
    bool cancelled() const { return cancelled_ != 0; }
    // The call has waited past the notice time (and `waiting` was called).
    bool noticed() const { return noticed_; }
    // Gives the call up now, as the limit would.
    void cancel();
    // Gives the call up once it has waited past the notice time; on this thread.
    void cancel_at_notice() { cancel_at_notice_ = true; }

    // The limit of the call this thread is making, if any.
    static com_call_limit* current();

    // On this thread while the call waits: calls `waiting` once the notice time has passed.
    void check_notice();
    // `end` has run (the limit passed or cancel() was called) and whether it ended a process.
    bool settled() const { return settled_ != 0; }
    bool process_ended() const { return process_ended_ != 0; }
    // Once ended(): waits the moment that `end` takes on its thread, until settled().
    void wait_until_settled() const;

private:
    static void CALLBACK on_timer(void* self, BOOLEAN);
    void end_once();

    DWORD limit_ms_;
    DWORD notice_ms_;
    std::function<bool()> end_;
    std::function<void()> waiting_;
    DWORD thread_ = ::GetCurrentThreadId();
    DWORD start_ = ::GetTickCount();
    volatile LONG ended_ = 0;
    volatile LONG cancelled_ = 0;
    volatile LONG process_ended_ = 0;
    volatile LONG settled_ = 0;
    volatile LONG notice_posted_ = 0;
    bool noticed_ = false;
    bool cancel_at_notice_ = false;
    unique_handle settled_event_{::CreateEventW(nullptr, TRUE, FALSE, nullptr)};
    HANDLE timer_ = nullptr;
    com_call_limit* outer_;
};

}  // namespace win32
