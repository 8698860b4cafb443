#pragma once
// Gravelin's icon in the notification area during an automatic run: the run's progress in its
// tip, a menu to stop the run or show the print list, and a notice at the end naming what was not
// printed. The icon then stays until the user has seen that: clicked the notice or the icon, or
// chosen from its menu. Where no notification area answers, it shows nothing and nothing waits;
// when the taskbar is made again (Explorer restarted) the icon is added again.
#include <windows.h>
#include <shellapi.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "batch_print/core/run_notice_texts.h"
#include "win32/unique_handle.h"

namespace batch_print {

class NotificationIcon {
public:
    struct Actions {
        std::function<void()> stop_run;
        std::function<void()> show_print_list;
        // The user has seen what the notice reports, or the icon is gone and nothing is left to
        // wait for: the program may end.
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
    // The run's last tip, and the notice when something was not printed.
    void run_ended(std::u16string_view tip, const std::optional<Notice>& notice) noexcept;
    // A notice was shown and the user has not seen it yet: actions.notice_over follows.
    bool notice_pending() const { return notice_pending_; }

    // The icon's own messages and the taskbar's re-creation; nothing for every other message. The
    // owner's end removes the icon, and is left to the owner as well.
    std::optional<LRESULT> on_message(UINT message, WPARAM wparam, LPARAM lparam);

private:
    bool add(DWORD request) noexcept;
    void add_again() noexcept;
    void remove() noexcept;
    // A change the area refuses means it no longer knows the icon.
    bool modify(NOTIFYICONDATAW& data) noexcept;
    bool show_notice() noexcept;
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
    bool added_ = false;
    // The area takes the messages of Windows Vista and later (menu key, selection, a point).
    bool version_4_ = false;
    bool run_in_progress_ = false;
    bool notice_pending_ = false;
};

}  // namespace batch_print
