#pragma once
// One update per program folder: a named mutex, held by the updater that works on the folder
// from its start to its end (see updater/core/update_lock_name.h for the name).
#include <windows.h>

#include <string>

#include "win32/unique_handle.h"

namespace updater {

enum class UpdateLockState {
    Held,           // this process holds it
    TakenOver,      // held; its last holder ended without letting go (crashed or was terminated)
    HeldElsewhere,  // another updater works on the folder
    Unavailable,    // the system gave no such object (the name taken by another kind of object)
};

// The folder's full, long, upper-cased form: every spelling of one folder gives the same text.
std::wstring normalised_folder(const std::wstring& folder);

class UpdateLock {
public:
    explicit UpdateLock(const std::wstring& program_folder);
    UpdateLock(const UpdateLock&) = delete;
    UpdateLock& operator=(const UpdateLock&) = delete;
    // Lets go on the thread that took it; the system lets go of it too when the process ends.
    ~UpdateLock();

    UpdateLockState state() const { return state_; }
    bool held() const { return state_ == UpdateLockState::Held || state_ == UpdateLockState::TakenOver; }
    DWORD error() const { return error_; }  // why it is Unavailable

private:
    win32::unique_handle mutex_;
    UpdateLockState state_ = UpdateLockState::Unavailable;
    DWORD error_ = ERROR_SUCCESS;
};

}  // namespace updater
