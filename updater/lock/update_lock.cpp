#include "updater/lock/update_lock.h"

#include "updater/lock/core/update_lock_name.h"
#include "updater/lock/program_folder_key.h"
#include "win32/wide.h"

namespace updater {
namespace {

enum class Taking { Taken, Abandoned, HeldElsewhere, Unavailable };

// Held or not is what counts, not whether the object exists: a finished updater's mutex may
// live on for a moment in a process that is still looking at it.
Taking take(win32::unique_handle& mutex, const std::u16string& name, DWORD& error) {
    mutex.reset(::CreateMutexW(nullptr, FALSE, win32::wide(name).c_str()));
    if (!mutex) {
        error = ::GetLastError();
        // A holder with other rights (another user, an updater run as administrator) keeps this
        // one out.
        return error == ERROR_ACCESS_DENIED ? Taking::HeldElsewhere : Taking::Unavailable;
    }
    switch (::WaitForSingleObject(mutex.get(), 0)) {
        case WAIT_OBJECT_0: return Taking::Taken;
        case WAIT_ABANDONED: return Taking::Abandoned;
        case WAIT_TIMEOUT: return Taking::HeldElsewhere;
        default: error = ::GetLastError(); return Taking::Unavailable;
    }
}

bool is_held(Taking taking) { return taking == Taking::Taken || taking == Taking::Abandoned; }

}  // namespace

// The session's lock first, then the global one: an updater of this session that holds the
// global lock already holds the session's.
UpdateLock::UpdateLock(const std::wstring& program_folder) {
    const std::u16string key = program_folder_key(program_folder);
    DWORD ignored = ERROR_SUCCESS;
    const Taking session = take(session_mutex_, session_lock_name(key), ignored);
    session_held_ = is_held(session);
    if (session == Taking::HeldElsewhere) {
        state_ = UpdateLockState::HeldInThisSession;
        return;
    }
    const Taking global = take(global_mutex_, update_lock_name(key), error_);
    if (global == Taking::HeldElsewhere)
        state_ = UpdateLockState::HeldInAnotherSession;
    else if (global == Taking::Unavailable)
        state_ = UpdateLockState::Unavailable;
    else
        state_ = global == Taking::Abandoned || session == Taking::Abandoned ? UpdateLockState::TakenOver
                                                                             : UpdateLockState::Held;
}

UpdateLock::~UpdateLock() {
    // Held or taken over: the global lock is this process's.
    if (state_ == UpdateLockState::Held || state_ == UpdateLockState::TakenOver) ::ReleaseMutex(global_mutex_.get());
    if (session_held_) ::ReleaseMutex(session_mutex_.get());
}

}  // namespace updater
