#pragma once
// A time limit that a wait watches as one of its objects: a waitable timer set once and signalled
// when its time has passed. Nothing runs when it fires; it only ends the wait it is part of, and
// it is gone with that wait, before what the wait guarded is read.
#include <windows.h>

#include "unique_handle.h"

namespace win32 {

class one_shot_timer {
public:
    // Raises win32_error when no timer can be had: then nothing may wait on it.
    explicit one_shot_timer(DWORD milliseconds);

    HANDLE handle() const noexcept { return timer_.get(); }

private:
    unique_handle timer_;
};

}  // namespace win32
