#pragma once
// One turn at a mutex that processes share: waited for with a bound, and given back when the
// turn ends. A mutex whose holder ended without giving it back (the wait reports it abandoned) is
// held all the same. Waits and releases only, so that a crash's line may take a turn too.
#include <windows.h>

namespace win32 {

class mutex_turn {
public:
    // No mutex (null): no turn, and nothing is waited for.
    mutex_turn(HANDLE mutex, DWORD wait_ms) noexcept : mutex_(mutex) {
        const DWORD waited = mutex_ ? ::WaitForSingleObject(mutex_, wait_ms) : WAIT_FAILED;
        held_ = waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED;
    }
    mutex_turn(const mutex_turn&) = delete;
    mutex_turn& operator=(const mutex_turn&) = delete;
    ~mutex_turn() {
        if (held_) ::ReleaseMutex(mutex_);
    }

    bool held() const noexcept { return held_; }

private:
    HANDLE mutex_;
    bool held_ = false;
};

}  // namespace win32
