#include "batch_print/ui/waiting_notice.h"

#include <algorithm>
#include <cstdint>

#include "batch_print/outside_names.h"
#include "win32/record_appending.h"

namespace batch_print {
namespace {

// A holder of the lock reads or writes a few kilobytes; only one that hangs keeps it this long.
constexpr DWORD kLockWaitMs = 5000;
constexpr std::uint32_t kLayout = 0x314E5747;  // "GWN1": a mapping of any other layout is not read
constexpr std::size_t kTextUnits = 4096;

// The run record's identity, or nothing where it cannot be opened.
std::wstring identity_of(const std::wstring& record_path) {
    if (record_path.empty()) return {};
    const win32::unique_handle record(::CreateFileW(record_path.c_str(), FILE_READ_ATTRIBUTES,
                                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    return record ? win32::file_identity(record.get()) : std::wstring();
}

}  // namespace

struct WaitingNotice::SharedNotice {
    std::uint32_t layout;
    std::uint32_t process;  // of the window that waits
    std::uint64_t window;   // the window that waits; 0 when none does
    std::uint32_t text_units;
    char16_t text[kTextUnits];  // its unseen entries, as the core encodes them
};

void WaitingNotice::open(const std::wstring& record_path) noexcept {
    if (view_) return;
    try {
        const std::wstring identity = identity_of(record_path);
        if (identity.empty()) return;
        const std::wstring name = ui::kWaitingNoticeMappingPrefix + identity;
        lock_.reset(::CreateMutexW(nullptr, FALSE, (name + ui::kWaitingNoticeLockSuffix).c_str()));
        if (!lock_) return;
        mapping_.reset(
            ::CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, sizeof(SharedNotice), name.c_str()));
        // A mapping made smaller by something else has no view of this size.
        if (mapping_)
            view_.reset(::MapViewOfFile(mapping_.get(), FILE_MAP_READ | FILE_MAP_WRITE, 0, 0, sizeof(SharedNotice)));
    } catch (...) {  // no memory for the names: it stands alone
    }
}

UINT WaitingNotice::taken_over_message() noexcept {
    static const UINT message = ::RegisterWindowMessageW(ui::kNoticeTakenOverMessage);
    return message;
}

WaitingNotice::Turn::Turn(WaitingNotice& notice) noexcept
    : lock_(notice.view_ ? notice.lock_.get() : nullptr, kLockWaitMs) {
    if (lock_.held()) shared_ = static_cast<SharedNotice*>(notice.view_.get());
}

bool WaitingNotice::Turn::names(HWND window) const noexcept {
    return shared_ && shared_->layout == kLayout && shared_->window == reinterpret_cast<std::uintptr_t>(window);
}

UnseenEntries WaitingNotice::Turn::waiting_elsewhere(HWND self) const noexcept {
    if (!shared_ || shared_->layout != kLayout || shared_->window == 0 || names(self)) return {};
    try {
        const std::size_t units = std::min<std::size_t>(shared_->text_units, kTextUnits);
        return decoded(std::u16string(shared_->text, units));
    } catch (...) {  // no memory to read it with: nothing taken over
        return {};
    }
}

void WaitingNotice::Turn::wait_here(HWND self, const UnseenEntries& entries) noexcept {
    if (!shared_) return;
    try {
        const std::u16string text = encoded(entries, kTextUnits);
        const auto earlier = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(shared_->window));
        const DWORD earlier_process = shared_->layout == kLayout ? shared_->process : 0;
        shared_->layout = kLayout;
        shared_->process = ::GetCurrentProcessId();
        shared_->window = reinterpret_cast<std::uintptr_t>(self);
        shared_->text_units = static_cast<std::uint32_t>(text.size());
        std::copy(text.begin(), text.end(), shared_->text);
        // Only to a window of the process that the shared notice named.
        DWORD process = 0;
        if (earlier && earlier != self && ::GetWindowThreadProcessId(earlier, &process) && process == earlier_process)
            ::PostMessageW(earlier, taken_over_message(), 0, 0);
    } catch (...) {  // no memory to encode with: nothing is kept, and the earlier one waits on
    }
}

void WaitingNotice::Turn::withdraw(HWND self) noexcept {
    if (!names(self)) return;
    shared_->window = 0;
    shared_->process = 0;
    shared_->text_units = 0;
}

bool WaitingNotice::Turn::taken_over_from(HWND self) const noexcept {
    return shared_ && shared_->layout == kLayout && !names(self);
}

}  // namespace batch_print
