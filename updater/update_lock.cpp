#include "update_lock.h"

#include "updater/core/update_lock_name.h"
#include "win32/wide.h"

namespace updater {
namespace {

std::wstring full_path(const std::wstring& path) {
    std::wstring full(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = ::GetFullPathNameW(path.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
        if (length == 0) return path;
        if (length < full.size()) return full.substr(0, length);
        full.resize(length);
    }
}

// Short (8.3) names written out; the path as it is when the system cannot.
std::wstring long_path(const std::wstring& path) {
    std::wstring long_form(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = ::GetLongPathNameW(path.c_str(), long_form.data(), static_cast<DWORD>(long_form.size()));
        if (length == 0) return path;
        if (length < long_form.size()) return long_form.substr(0, length);
        long_form.resize(length);
    }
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
    return win32::wide(folder_key(win32::u16(upper_case(long_path(full_path(folder))))));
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
