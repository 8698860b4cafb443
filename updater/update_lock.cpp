#include "update_lock.h"

#include "updater/core/update_lock_name.h"
#include "win32/buffer_call.h"
#include "win32/long_path.h"
#include "win32/wide.h"

namespace updater {
namespace {

std::wstring full_path(const std::wstring& path) {
    const std::wstring full = win32::text_from_buffer_call(
        [&](wchar_t* buffer, DWORD size) { return ::GetFullPathNameW(path.c_str(), size, buffer, nullptr); });
    return full.empty() ? path : full;
}

// Upper case by the invariant rule, as the file system compares names without case.
std::wstring upper_case(std::wstring text) {
    if (text.empty()) return text;
    const int length = ::LCMapStringW(LOCALE_INVARIANT, LCMAP_UPPERCASE, text.c_str(), static_cast<int>(text.size()),
                                      text.data(), static_cast<int>(text.size()));
    if (length > 0) text.resize(static_cast<size_t>(length));
    return text;
}

}  // namespace

std::wstring normalised_folder(const std::wstring& folder) {
    return win32::wide(folder_key(win32::u16(upper_case(win32::long_path(full_path(folder))))));
}

UpdateLock::UpdateLock(const std::wstring& program_folder) {
    const std::wstring name = win32::wide(update_lock_name(win32::u16(normalised_folder(program_folder))));
    mutex_.reset(::CreateMutexW(nullptr, FALSE, name.c_str()));
    if (!mutex_) {
        error_ = ::GetLastError();
        // A holder with other rights (an updater run as administrator) keeps this one out.
        state_ = error_ == ERROR_ACCESS_DENIED ? UpdateLockState::HeldElsewhere : UpdateLockState::Unavailable;
        return;
    }
    // Held or not is what counts, not whether the object exists: a finished updater's mutex may
    // live on for a moment in a process that is still looking at it.
    switch (::WaitForSingleObject(mutex_.get(), 0)) {
        case WAIT_OBJECT_0: state_ = UpdateLockState::Held; break;
        case WAIT_ABANDONED: state_ = UpdateLockState::TakenOver; break;
        case WAIT_TIMEOUT: state_ = UpdateLockState::HeldElsewhere; break;
        default:
            error_ = ::GetLastError();
            state_ = UpdateLockState::Unavailable;
            break;
    }
}

UpdateLock::~UpdateLock() {
    if (held()) ::ReleaseMutex(mutex_.get());
}

}  // namespace updater
