#include "batch_print/ui/notification_icon.h"

#include <shellapi.h>
#include <windowsx.h>

#include <algorithm>

#include "batch_print/observable.h"
#include "win32/newer_functions.h"
#include "win32/program_icon.h"
#include "win32/unique_handle.h"

namespace batch_print {
namespace {

constexpr UINT kIconId = 1;
constexpr UINT kIconMessage = WM_APP + 1;
// The owner's timer for the notice's time limit; the automatic run's timer is 1.
constexpr UINT_PTR kNoticeTimer = 2;

constexpr UINT kStopCommand = 1;
constexpr UINT kShowListCommand = 2;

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

}  // namespace

void NotificationIcon::show(HWND owner, std::wstring record) {
    owner_ = owner;
    record_ = std::move(record);
    tip_ = u"连续打印";
    add();
}

bool NotificationIcon::add() noexcept {
    // The program's own icon, at the small icon's size for the owner's DPI.
    NOTIFYICONDATAW data = icon_data(owner_, NIF_MESSAGE | NIF_ICON | NIF_TIP | NIF_SHOWTIP);
    data.uCallbackMessage = kIconMessage;
    icon_ = win32::load_program_icon(win32::icon_size::small, win32::window_dpi(owner_));
    data.hIcon = icon_ ? icon_.get() : reinterpret_cast<HICON>(::GetClassLongPtrW(owner_, GCLP_HICON));
    copy_text(data.szTip, tip_);
    added_ = ::Shell_NotifyIconW(NIM_ADD, &data) != FALSE;
    if (!added_) return false;
    data.uVersion = NOTIFYICON_VERSION_4;
    version_4_ = ::Shell_NotifyIconW(NIM_SETVERSION, &data) != FALSE;
    return true;
}

void NotificationIcon::remove() noexcept {
    notice_pending_ = false;
    if (owner_) ::KillTimer(owner_, kNoticeTimer);
    if (!added_) return;
    NOTIFYICONDATAW data = icon_data(owner_, 0);
    ::Shell_NotifyIconW(NIM_DELETE, &data);
    added_ = false;
}

void NotificationIcon::set_tip(std::u16string_view tip) noexcept {
    try {
        tip_ = tip;
    } catch (...) {  // no memory: the tip stays as it was
        return;
    }
    if (!added_) return;
    NOTIFYICONDATAW data = icon_data(owner_, NIF_TIP | NIF_SHOWTIP);
    copy_text(data.szTip, tip_);
    ::Shell_NotifyIconW(NIM_MODIFY, &data);
}

void NotificationIcon::run_ended(std::u16string_view tip, const std::optional<Notice>& notice) noexcept {
    run_in_progress_ = false;
    set_tip(tip);
    if (!added_ || !notice) return;
    try {
        notice_ = notice;
    } catch (...) {  // no memory: no notice
        return;
    }
    if (!show_notice()) return;
    notice_pending_ = true;
    ::SetTimer(owner_, kNoticeTimer, kNoticeWaitMs, nullptr);
}

bool NotificationIcon::show_notice() noexcept {
    NOTIFYICONDATAW data = icon_data(owner_, NIF_INFO);
    copy_text(data.szInfoTitle, notice_->title);
    copy_text(data.szInfo, notice_->text);
    data.dwInfoFlags = NIIF_WARNING;
    data.uTimeout = kNoticeWaitMs;  // Wine keeps a notice this long; Windows has a setting of its own
    return ::Shell_NotifyIconW(NIM_MODIFY, &data) != FALSE;
}

std::optional<LRESULT> NotificationIcon::on_message(UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == kIconMessage) {
        on_icon_event(wparam, lparam);
        return 0;
    }
    if (message == WM_TIMER && wparam == kNoticeTimer) {
        end_notice(false);
        return 0;
    }
    if (message == taskbar_created_message() && owner_) {
        // The new taskbar knows nothing of the icon; a notice not yet over is shown again.
        if (add() && notice_pending_) show_notice();
        return 0;
    }
    if (message == WM_DESTROY) {
        remove();
        owner_ = nullptr;
    }
    return std::nullopt;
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
        case NIN_BALLOONUSERCLICK: end_notice(true); break;
        case NIN_BALLOONTIMEOUT:
        case NIN_BALLOONHIDE: end_notice(false); break;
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

void NotificationIcon::open_menu(POINT at) {
    win32::unique_hmenu menu(::CreatePopupMenu());
    if (!menu) return;
    const UINT state = run_in_progress_ ? MF_ENABLED : MF_GRAYED;
    ::AppendMenuW(menu.get(), MF_STRING | state, kStopCommand, ui::kStopPrintButtonText);
    ::AppendMenuW(menu.get(), MF_STRING | state, kShowListCommand, ui::kShowPrintListText);
    // A menu of a window that is not in front would stay open when the user clicks elsewhere.
    ::SetForegroundWindow(owner_);
    const UINT command = static_cast<UINT>(::TrackPopupMenu(
        menu.get(), TPM_RETURNCMD | TPM_NONOTIFY | TPM_RIGHTBUTTON | TPM_BOTTOMALIGN, at.x, at.y, 0, owner_, nullptr));
    ::PostMessageW(owner_, WM_NULL, 0, 0);
    if (!run_in_progress_) return;  // the run may have ended while the menu was open
    if (command == kStopCommand) actions_.stop_run();
    if (command == kShowListCommand) actions_.show_print_list();
}

void NotificationIcon::end_notice(bool show_record) {
    if (!notice_pending_) return;
    notice_pending_ = false;
    ::KillTimer(owner_, kNoticeTimer);
    if (show_record) open_record(record_);
    actions_.notice_over();
}

}  // namespace batch_print
