#pragma once
// One update per program folder across every session of the machine: named mutexes, held by the
// updater that works on the folder from its start to its end (see
// updater/lock/core/update_lock_name.h for the names). The global one keeps out an updater of any
// session; the one in the session's own namespace tells a later updater that the running one
// is in its session, where its window can be brought to the front.
#include <windows.h>

#include <string>

#include "win32/unique_handle.h"

namespace updater {

enum class UpdateLockState {
    Held,                  // this process holds it
    TakenOver,             // held; its last holder ended without letting go (crashed, terminated)
    HeldInThisSession,     // another updater of this session works on the folder
    HeldInAnotherSession,  // an updater of another session (or another user) works on it
    Unavailable,           // the system gave no global object (another kind of object has the name)
};

class UpdateLock {
public:
    explicit UpdateLock(const std::wstring& program_folder);
    UpdateLock(const UpdateLock&) = delete;
    UpdateLock& operator=(const UpdateLock&) = delete;
    // Lets go on the thread that took it; the system lets go of it too when the process ends.
    ~UpdateLock();

    UpdateLockState state() const { return state_; }
    DWORD error() const { return error_; }  // why it is Unavailable

private:
    win32::unique_handle session_mutex_, global_mutex_;
    bool session_held_ = false;
    UpdateLockState state_ = UpdateLockState::Unavailable;
    DWORD error_ = ERROR_SUCCESS;
};

}  // namespace updater
