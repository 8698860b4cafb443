#include "batch_print/ui/notification_icon.h"

#include <shellapi.h>
#include <windowsx.h>

#include <algorithm>

#include "batch_print/outside_names.h"
#include "win32/newer_functions.h"
#include "win32/program_icon.h"
#include "win32/unique_handle.h"

namespace batch_print {
namespace {

constexpr UINT kIconId = 1;
constexpr UINT kIconMessage = WM_APP + 1;

constexpr UINT kStopCommand = 1;
constexpr UINT kShowListCommand = 2;
constexpr UINT kOpenRecordCommand = 3;
constexpr UINT kCloseCommand = 4;

UINT taskbar_created_message() {
    static const UINT message = ::RegisterWindowMessageW(L"TaskbarCreated");
    return message;
}

// The field takes what fits; the texts are made to fit already.
template <std::size_t Size>
void copy_text(wchar_t (&field)[Size], std::u16string_view text) noexcept {
    const std::size_t count = std::min(text.size(), Size - 1);
    std::copy_n(text.begin(), count, field);
    field[count] = L'\0';
}

NOTIFYICONDATAW icon_data(HWND owner, UINT flags) {
    NOTIFYICONDATAW data{};
    data.cbSize = sizeof(data);
    data.hWnd = owner;
    data.uID = kIconId;
    data.uFlags = flags;
    return data;
}

// In the user's viewer of text files, or in Notepad where none is set.
void open_record(const std::wstring& path) {
    const auto opened = ::ShellExecuteW(nullptr, L"open", path.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    if (reinterpret_cast<INT_PTR>(opened) > 32) return;
    const std::wstring quoted = L"\"" + path + L"\"";
    ::ShellExecuteW(nullptr, L"open", L"notepad.exe", quoted.c_str(), nullptr, SW_SHOWNORMAL);
}

POINT cursor_position() {
    POINT point{};
    ::GetCursorPos(&point);
    return point;
}

// Whether a menu of this thread was closed from the keyboard: the last key or button that its
// loop saw was a key.
class menu_input_watch {
public:
    menu_input_watch() noexcept
        : hook_(::SetWindowsHookExW(WH_MSGFILTER, &menu_input_watch::filter, nullptr, ::GetCurrentThreadId())) {
        last_was_key_ = false;
    }
    bool closed_from_keyboard() const noexcept { return hook_ && last_was_key_; }

private:
    static LRESULT CALLBACK filter(int code, WPARAM wparam, LPARAM lparam) {
        if (code == MSGF_MENU) {
            const UINT message = reinterpret_cast<const MSG*>(lparam)->message;
            if (message >= WM_KEYFIRST && message <= WM_KEYLAST) last_was_key_ = true;
            const bool button = (message >= WM_LBUTTONDOWN && message <= WM_MBUTTONDBLCLK) ||
                                (message >= WM_NCLBUTTONDOWN && message <= WM_NCMBUTTONDBLCLK);
            if (button) last_was_key_ = false;
        }
        return ::CallNextHookEx(nullptr, code, wparam, lparam);
    }

    static inline thread_local bool last_was_key_ = false;
    win32::unique_hhook hook_;
};

}  // namespace

void NotificationIcon::show(HWND owner, std::wstring record) {
    owner_ = owner;
    record_ = std::move(record);
    tip_ = u"连续打印";
    // Refused where no area is there yet: a taskbar made later brings the icon.
    add(NIM_ADD);
}

bool NotificationIcon::add(DWORD request) noexcept {
    // The program's own icon, at the small icon's size for the owner's DPI.
    NOTIFYICONDATAW data = icon_data(owner_, NIF_MESSAGE | NIF_ICON | NIF_TIP | NIF_SHOWTIP);
    data.uCallbackMessage = kIconMessage;
    icon_ = win32::load_program_icon(win32::icon_size::small, win32::window_dpi(owner_));
    data.hIcon = icon_ ? icon_.get() : reinterpret_cast<HICON>(::GetClassLongPtrW(owner_, GCLP_HICON));
    copy_text(data.szTip, tip_);
    added_ = ::Shell_NotifyIconW(request, &data) != FALSE;
    if (!added_) return false;
    taken_ = true;
    data.uVersion = NOTIFYICON_VERSION_4;
    version_4_ = ::Shell_NotifyIconW(NIM_SETVERSION, &data) != FALSE;
    return true;
}

bool NotificationIcon::make_again() noexcept {
    NOTIFYICONDATAW data = icon_data(owner_, 0);
    ::Shell_NotifyIconW(NIM_DELETE, &data);  // refused where the area knows nothing of the icon
    return add(NIM_ADD) || add(NIM_MODIFY);
}

void NotificationIcon::remove() noexcept {
    // Closed while it waited: nothing waits any more.
    if (notice_pending_) WaitingNotice::Turn(waiting_).withdraw(owner_);
    notice_pending_ = false;
    if (!taken_) return;
    NOTIFYICONDATAW data = icon_data(owner_, 0);
    ::Shell_NotifyIconW(NIM_DELETE, &data);
    added_ = false;
    taken_ = false;
}

void NotificationIcon::set_tip(std::u16string_view tip) noexcept {
    try {
        tip_ = tip;
    } catch (...) {  // no memory: the tip stays as it was
        return;
    }
    NOTIFYICONDATAW data = icon_data(owner_, NIF_TIP | NIF_SHOWTIP);
    copy_text(data.szTip, tip_);
    change(data);
}

void NotificationIcon::change(NOTIFYICONDATAW& data) noexcept {
    if (!taken_) return;
    if (added_ && ::Shell_NotifyIconW(NIM_MODIFY, &data)) return;
    // The icon made anew carries the tip; the change follows on it.
    if (make_again()) ::Shell_NotifyIconW(NIM_MODIFY, &data);
}

void NotificationIcon::run_ended(std::u16string_view tip, const UnseenEntries& unprinted) noexcept {
    run_in_progress_ = false;
    set_tip(tip);
    // Nothing to tell, or no icon to tell it with: nothing waits.
    if (unprinted.count == 0 || !added_) return;
    take_over_and_notify(unprinted);
}

// Under the session's lock, so that of two Gravelins ending at once one takes over the other.
void NotificationIcon::take_over_and_notify(const UnseenEntries& unprinted) noexcept {
    waiting_.open(record_);
    WaitingNotice::Turn turn(waiting_);
    UnseenEntries all;
    try {
        all = merged(turn.waiting_elsewhere(owner_), unprinted);
        notice_ = unprinted_notice(all.named, all.count);
    } catch (...) {  // no memory for the notice: nothing waits
        return;
    }
    show_notice();
    // Where the icon could not be made again, the earlier one keeps waiting.
    if (!added_) return;
    turn.wait_here(owner_, all);
    notice_pending_ = true;
    actions_.notice_shown();
}

// With the tip that the icon keeps until the user has seen what the notice says. The icon
// waits as long as it is there, the notice's balloon shown or not.
void NotificationIcon::show_notice() noexcept {
    try {
        tip_ = notice_->waiting_tip;
    } catch (...) {  // no memory: the tip stays as it was
    }
    NOTIFYICONDATAW data = icon_data(owner_, NIF_INFO | NIF_TIP | NIF_SHOWTIP);
    copy_text(data.szTip, tip_);
    copy_text(data.szInfoTitle, notice_->title);
    copy_text(data.szInfo, notice_->text);
    data.dwInfoFlags = NIIF_WARNING;
    data.uTimeout = kNoticeShownMs;
    change(data);
}

std::optional<LRESULT> NotificationIcon::on_message(UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == kIconMessage) {
        on_icon_event(wparam, lparam);
        return 0;
    }
    if (message == taskbar_created_message() && owner_) {
        make_again();
        // A notice not yet seen is shown again; where no icon can be, nothing is left to wait for.
        if (notice_pending_) show_notice();
        if (notice_pending_ && !added_) end_notice(false);
        return 0;
    }
    if (message == WaitingNotice::taken_over_message()) {
        on_taken_over();
        return 0;
    }
    if (message == WM_DESTROY) {
        remove();
        owner_ = nullptr;
    }
    return std::nullopt;
}

// Only the session's shared notice says so: a message from anything else changes nothing.
void NotificationIcon::on_taken_over() {
    if (!notice_pending_) return;
    bool taken_over = false;
    {
        const WaitingNotice::Turn turn(waiting_);
        taken_over = turn.taken_over_from(owner_);
    }
    if (taken_over) end_notice(false);
}

void NotificationIcon::on_icon_event(WPARAM wparam, LPARAM lparam) {
    // Version 4 puts the event in the low word and the anchor point in wparam; the older form
    // sends the mouse message itself.
    const UINT event = version_4_ ? LOWORD(lparam) : static_cast<UINT>(lparam);
    switch (event) {
        case WM_CONTEXTMENU:
            open_menu(version_4_ ? POINT{GET_X_LPARAM(wparam), GET_Y_LPARAM(wparam)} : cursor_position());
            break;
        case WM_RBUTTONUP:
            if (!version_4_) open_menu(cursor_position());
            break;
        case NIN_SELECT:
        case NIN_KEYSELECT: on_select(); break;
        case WM_LBUTTONUP:
            if (!version_4_) on_select();
            break;
        // A notice that went unseen (NIN_BALLOONTIMEOUT, NIN_BALLOONHIDE) leaves the icon waiting.
        case NIN_BALLOONUSERCLICK: end_notice(true); break;
    }
}

// During the run the icon stands for the print list; afterwards, for what the notice reports.
void NotificationIcon::on_select() {
    if (run_in_progress_) {
        actions_.show_print_list();
    } else if (notice_pending_) {
        end_notice(true);
    }
}

// During the run: the stop and the list. Afterwards, while a notice waits to be seen: the record,
// and the end of the wait without it.
void NotificationIcon::open_menu(POINT at) {
    win32::unique_hmenu menu(::CreatePopupMenu());
    if (!menu) return;
    if (notice_pending_) {
        ::AppendMenuW(menu.get(), MF_STRING, kOpenRecordCommand, ui::kOpenRunRecordText);
        ::AppendMenuW(menu.get(), MF_STRING, kCloseCommand, ui::kCloseIconText);
    } else {
        const UINT state = run_in_progress_ ? MF_ENABLED : MF_GRAYED;
        ::AppendMenuW(menu.get(), MF_STRING | state, kStopCommand, ui::kStopPrintButtonText);
        ::AppendMenuW(menu.get(), MF_STRING | state, kShowListCommand, ui::kShowPrintListText);
    }
    // A menu of a window that is not in front would stay open when the user clicks elsewhere.
    ::SetForegroundWindow(owner_);
    const menu_input_watch input;
    const UINT command = static_cast<UINT>(::TrackPopupMenu(
        menu.get(), TPM_RETURNCMD | TPM_NONOTIFY | TPM_RIGHTBUTTON | TPM_BOTTOMALIGN, at.x, at.y, 0, owner_, nullptr));
    ::PostMessageW(owner_, WM_NULL, 0, 0);
    // Where the choice brings a window of its own, that window takes the focus.
    if (input.closed_from_keyboard() && command != kShowListCommand && command != kOpenRecordCommand) give_focus_back();
    on_menu_command(command);
}

// The run may have ended, or the notice been seen, while the menu was open.
void NotificationIcon::on_menu_command(UINT command) {
    if (run_in_progress_) {
        if (command == kStopCommand) actions_.stop_run();
        if (command == kShowListCommand) actions_.show_print_list();
    } else if (command == kOpenRecordCommand || command == kCloseCommand) {
        end_notice(command == kOpenRecordCommand);
    }
}

// The area's refusal says nothing of the icon: Wine's takes no focus and keeps the icon.
void NotificationIcon::give_focus_back() noexcept {
    if (!added_) return;
    NOTIFYICONDATAW data = icon_data(owner_, 0);
    ::Shell_NotifyIconW(NIM_SETFOCUS, &data);
}

void NotificationIcon::end_notice(bool show_record) {
    if (!notice_pending_) return;
    WaitingNotice::Turn(waiting_).withdraw(owner_);
    notice_pending_ = false;
    if (show_record) open_record(record_);
    actions_.notice_over();
}

}  // namespace batch_print
