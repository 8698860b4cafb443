#pragma once
// Gravelin's icon in the notification area during an automatic run: the run's progress in its
// tip, a menu to stop the run or show the print list, and a notice at the end naming what was not
// printed. The icon then stays until the user has seen that: clicked the notice or the icon, or
// chosen from its menu. At most one such icon waits in a session for one run record
// (waiting_notice.h): a later one takes over what an earlier one waits to show, whose wait is then
// over.
//
// A change that the area refuses is made again on an icon added anew (deleted and added): the area
// refuses calls while it is busy, and a new taskbar may have lost the icon. Only where the area
// takes no icon at all is the icon gone, and with it the wait. When the taskbar is made again
// (Explorer restarted) the icon is added again. Once the area took the icon, it is deleted when
// its owner goes, whatever happened in between.
#include <windows.h>
#include <shellapi.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "batch_print/ui/core/notification_texts.h"
#include "batch_print/ui/core/unseen_entries.h"
#include "batch_print/ui/waiting_notice.h"
#include "win32/unique_handle.h"

namespace batch_print {

class NotificationIcon {
public:
    struct Actions {
        std::function<void()> stop_run;
        std::function<void()> show_print_list;
        // A notice of what the run did not print is shown: the program waits until it is over.
        std::function<void()> notice_shown;
        // The user has seen it, a later Gravelin took it over, or the area takes no icon at all:
        // nothing is left to wait for.
        std::function<void()> notice_over;
    };
    // How long the notice stays on screen where the area follows the request (Wine's does;
    // Windows has a setting of its own). The icon stays after it.
    static constexpr UINT kNoticeShownMs = 15000;

    explicit NotificationIcon(Actions actions) : actions_(std::move(actions)) {}
    NotificationIcon(const NotificationIcon&) = delete;
    NotificationIcon& operator=(const NotificationIcon&) = delete;
    ~NotificationIcon() { remove(); }

    // From the start of an automatic run until the window goes. `record` is opened by a click on
    // the notice.
    void show(HWND owner, std::wstring record);
    void run_started() noexcept { run_in_progress_ = true; }
    void set_tip(std::u16string_view tip) noexcept;
    // The run's last tip, and the notice of what it did not print, if anything, together with
    // what the session's waiting notice held, which this one takes over.
    void run_ended(std::u16string_view tip, const UnseenEntries& unprinted) noexcept;
    // A notice was shown and is not over yet: actions.notice_over follows.
    bool notice_pending() const { return notice_pending_; }

    // The icon's own messages and the taskbar's re-creation; nothing for every other message. The
    // owner's end removes the icon, and is left to the owner as well.
    std::optional<LRESULT> on_message(UINT message, WPARAM wparam, LPARAM lparam);

private:
    // NIM_ADD, or NIM_MODIFY with all of the icon's data for an area that holds it already.
    bool add(DWORD request) noexcept;
    // Whatever the area knows of the icon: one that it still holds is taken away first, and
    // where it refuses a new one, the one it may still hold is set anew.
    bool make_again() noexcept;
    void remove() noexcept;
    // The change, made again on an icon made anew where the area refuses it. Nothing is changed
    // where the area never took the icon; added_ then says whether it holds one.
    void change(NOTIFYICONDATAW& data) noexcept;
    void take_over_and_notify(const UnseenEntries& unprinted) noexcept;
    void show_notice() noexcept;
    void on_taken_over();
    void on_icon_event(WPARAM wparam, LPARAM lparam);
    void open_menu(POINT at);
    void on_select();
    void on_menu_command(UINT command);
    void give_focus_back() noexcept;
    void end_notice(bool show_record);

    Actions actions_;
    HWND owner_ = nullptr;
    std::wstring record_;
    std::u16string tip_;
    std::optional<Notice> notice_;
    win32::unique_hicon icon_;  // the area keeps showing it until the icon is removed
    WaitingNotice waiting_;
    bool added_ = false;  // the area holds the icon, as far as its answers tell
    bool taken_ = false;  // the area took the icon at some time
    // The area takes the messages of Windows Vista and later (menu key, selection, a point).
    bool version_4_ = false;
    bool run_in_progress_ = false;
    bool notice_pending_ = false;
};

}  // namespace batch_print
