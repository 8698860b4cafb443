// Gravelin's notification icon in this process, against a notification area of the test's own:
// the menu that the icon's right click opens, read as it opens; the wait for a notice to be seen;
// the icon added again when the taskbar is made again.
#include <gtest/gtest.h>
#include <windows.h>
#include <shellapi.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include "batch_print/ui/notification_icon.h"
#include "message_pumping.h"
#include "scratch_folder.h"
#include "test_notification_area.h"
#include "win32/unique_handle.h"

namespace {

using gravelin_test::IconCall;
using gravelin_test::TestNotificationArea;

struct MenuItem {
    std::wstring text;
    bool enabled;
    bool operator==(const MenuItem&) const = default;
};

void PrintTo(const MenuItem& item, std::ostream* os) {
    *os << (item.enabled ? "enabled " : "greyed ") << item.text.size() << " characters";
}

// The icon's owner: a plain window whose messages go to the icon first.
batch_print::NotificationIcon* owned_icon = nullptr;
WNDPROC plain_procedure = nullptr;

LRESULT CALLBACK owner_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (owned_icon)
        if (const auto handled = owned_icon->on_message(message, wparam, lparam)) return *handled;
    return ::CallWindowProcW(plain_procedure, window, message, wparam, lparam);
}

// The menu window of this thread, while a menu is open.
BOOL CALLBACK find_menu_window(HWND window, LPARAM found) {
    wchar_t type[16] = {};
    ::GetClassNameW(window, type, 16);
    if (std::wstring(type) != L"#32768" || !::IsWindowVisible(window)) return TRUE;
    *reinterpret_cast<HWND*>(found) = window;
    return FALSE;
}

// The menu's own message loop shows each message to this hook: the first one after the menu has
// opened reads the menu and closes it again, or presses the keys. (The icon asks for no
// notifications of its menu.)
std::vector<MenuItem> menu_seen;
bool menu_opened = false;
std::vector<WORD> menu_keys;

LRESULT CALLBACK read_menu(int code, WPARAM wparam, LPARAM lparam) {
    HWND menu_window = nullptr;
    if (code == MSGF_MENU && !menu_opened)
        ::EnumThreadWindows(::GetCurrentThreadId(), find_menu_window, reinterpret_cast<LPARAM>(&menu_window));
    if (menu_window) {
        const auto menu = reinterpret_cast<HMENU>(::SendMessageW(menu_window, MN_GETHMENU, 0, 0));
        menu_seen.clear();
        for (int i = 0; i < ::GetMenuItemCount(menu); ++i) {
            wchar_t text[64] = {};
            ::GetMenuStringW(menu, static_cast<UINT>(i), text, 64, MF_BYPOSITION);
            menu_seen.push_back({text, !(::GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION) & MF_GRAYED)});
        }
        menu_opened = true;
        if (menu_keys.empty()) ::EndMenu();
        for (const WORD key : menu_keys) ::PostMessageW(menu_window, WM_KEYDOWN, key, 0);
    }
    return ::CallNextHookEx(nullptr, code, wparam, lparam);
}

// The menu closed by the program (keys empty), or by the keys pressed in it.
std::vector<MenuItem> open_menu(const IconCall& icon, std::vector<WORD> keys = {}) {
    menu_opened = false;
    menu_keys = std::move(keys);
    TestNotificationArea::send_event(icon, WM_CONTEXTMENU);
    // Comes to the menu's loop once the menu is open, if nothing else does.
    ::PostMessageW(icon.owner, WM_NULL, 0, 0);
    test_support::pump_until([] { return menu_opened; });
    // The menu's loop has ended once the message after it comes.
    bool after_menu = false;
    const UINT marker = ::RegisterWindowMessageW(L"GravelinTestAfterMenu");
    ::PostMessageW(icon.owner, marker, 0, 0);
    test_support::pump_until([&] { return after_menu; }, std::chrono::seconds(10),
                             [&](const MSG& message) {
                                 if (message.message == marker) after_menu = true;
                             });
    return menu_seen;
}

int count_of(const std::vector<IconCall>& calls, DWORD code) {
    int count = 0;
    for (const IconCall& call : calls) count += call.code == code;
    return count;
}

// A plain window whose messages go to the icon first, for the length of a test.
class IconOwner {
public:
    explicit IconOwner(batch_print::NotificationIcon& icon)
        : window_(
              ::CreateWindowExW(0, L"STATIC", L"owner", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr)) {
        plain_procedure = reinterpret_cast<WNDPROC>(
            ::SetWindowLongPtrW(window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(owner_procedure)));
        owned_icon = &icon;
    }
    IconOwner(const IconOwner&) = delete;
    IconOwner& operator=(const IconOwner&) = delete;
    ~IconOwner() {
        if (::IsWindow(window_)) ::DestroyWindow(window_);
        owned_icon = nullptr;
    }
    HWND handle() const { return window_; }

private:
    HWND window_;
};

// A run that ended with two entries not printed.
batch_print::UnseenEntries two_unprinted() { return {2, {{u"a.doc", u"失败：x"}, {u"b.jpg", u"失败：文件不存在"}}}; }

void send_icon_event(const IconCall& added, UINT event) {
    ::SendMessageW(added.owner, added.callback_message, 0, MAKELPARAM(event, added.id));
}

// For the length of a test, each menu of this thread is read as it opens (read_menu).
win32::unique_hhook menus_read() {
    return win32::unique_hhook(::SetWindowsHookExW(WH_MSGFILTER, read_menu, nullptr, ::GetCurrentThreadId()));
}

// The test's own area, and an icon whose owner is a plain window, each of its actions counted.
class IconInTheTestsArea : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(area.found_first());
        ASSERT_NE(owner.handle(), nullptr);
    }

    void start_a_run() {
        icon.show(owner.handle(), L"");
        icon.run_started();
    }
    void end_the_run_with_two_unprinted() {
        icon.run_ended(u"连续打印：完成：已打印 0，失败 2，跳过 0", two_unprinted());
    }

    TestNotificationArea area{TestNotificationArea::Answer::Accept};
    int chosen = 0;  // the stop and the list
    int shown = 0;
    int over = 0;
    batch_print::NotificationIcon icon{
        {[this] { ++chosen; }, [this] { ++chosen; }, [this] { ++shown; }, [this] { ++over; }}};
    IconOwner owner{icon};
};

class NotificationIconMenu : public IconInTheTestsArea {};

TEST_F(NotificationIconMenu, OffersStopAndTheListWhileTheRunLastsOnly) {
    const auto hook = menus_read();

    start_a_run();
    const auto calls = area.calls();
    ASSERT_FALSE(calls.empty());
    ASSERT_EQ(calls.front().code, static_cast<DWORD>(NIM_ADD));
    EXPECT_EQ(open_menu(calls.front()), (std::vector<MenuItem>{{L"停止打印", true}, {L"显示打印列表", true}}));

    icon.run_ended(u"连续打印：完成：已打印 1，失败 0，跳过 0", {});
    EXPECT_EQ(open_menu(calls.front()), (std::vector<MenuItem>{{L"停止打印", false}, {L"显示打印列表", false}}))
        << "after the run there is nothing to stop or show";
    EXPECT_EQ(chosen + shown + over, 0) << "a menu closed without a choice does nothing";
    EXPECT_EQ(count_of(area.calls(), NIM_SETFOCUS), 0) << "a menu not closed from the keyboard leaves the focus";

    ::DestroyWindow(owner.handle());
    EXPECT_EQ(area.calls().back().code, static_cast<DWORD>(NIM_DELETE)) << "the owner's end removes the icon";
}

TEST_F(NotificationIconMenu, WhileAnUnseenNoticeWaitsOffersTheRecordAndClosingAndFromTheKeyboardGivesTheFocusBack) {
    const auto hook = menus_read();

    start_a_run();
    end_the_run_with_two_unprinted();
    ASSERT_TRUE(icon.notice_pending());
    const IconCall added = area.calls().front();
    ASSERT_EQ(gravelin_test::notices(area.calls()).size(), 1u);
    EXPECT_EQ(gravelin_test::notices(area.calls()).front().tip, L"连续打印：2 项未打印\n单击查看打印记录")
        << "the tip says what waits";

    // The notice went unseen: the icon stays.
    send_icon_event(added, NIN_BALLOONTIMEOUT);
    send_icon_event(added, NIN_BALLOONHIDE);
    EXPECT_TRUE(icon.notice_pending());
    EXPECT_EQ(over, 0);

    EXPECT_EQ(open_menu(added, {VK_ESCAPE}), (std::vector<MenuItem>{{L"打开打印记录", true}, {L"关闭", true}}));
    EXPECT_EQ(count_of(area.calls(), NIM_SETFOCUS), 1) << "Escape gives the focus back to the icon";
    EXPECT_TRUE(icon.notice_pending()) << "a menu closed without a choice leaves the icon waiting";

    // "关闭": seen; nothing is opened.
    open_menu(added, {VK_DOWN, VK_DOWN, VK_RETURN});
    EXPECT_EQ(count_of(area.calls(), NIM_SETFOCUS), 2);
    EXPECT_FALSE(icon.notice_pending());
    EXPECT_EQ(over, 1);
}

// What the new taskbar knows of the icon when Explorer has made it again.
struct Recreation {
    const char* label;
    void (*taskbar)(TestNotificationArea&);
    bool comes_back;
    DWORD restoring_request;  // the call that brings the icon back
};

void PrintTo(const Recreation& c, std::ostream* os) { *os << c.label; }

class NotificationIconRecreated : public IconInTheTestsArea, public testing::WithParamInterface<Recreation> {};

TEST_P(NotificationIconRecreated, BringsTheIconAndItsUnseenNoticeBackOrEndsTheWait) {
    const Recreation& c = GetParam();
    start_a_run();
    end_the_run_with_two_unprinted();
    ASSERT_TRUE(icon.notice_pending());

    c.taskbar(area);
    const size_t before = area.calls().size();
    ::SendMessageW(owner.handle(), ::RegisterWindowMessageW(L"TaskbarCreated"), 0, 0);
    const auto calls = area.calls();
    const std::vector<IconCall> after(calls.begin() + static_cast<std::ptrdiff_t>(before), calls.end());
    ASSERT_FALSE(after.empty());
    EXPECT_EQ(after.front().code, static_cast<DWORD>(NIM_DELETE)) << "the old icon is taken away first";

    if (!c.comes_back) {
        EXPECT_FALSE(icon.notice_pending());
        EXPECT_EQ(over, 1) << "without an icon nothing waits";
        return;
    }
    const auto restored = std::find_if(after.begin(), after.end(), [](const IconCall& call) {
        return call.accepted && (call.code == NIM_ADD || call.code == NIM_MODIFY);
    });
    ASSERT_NE(restored, after.end()) << "the icon did not come back";
    EXPECT_EQ(restored->code, c.restoring_request);
    EXPECT_EQ(restored->flags & (NIF_ICON | NIF_MESSAGE | NIF_TIP),
              static_cast<UINT>(NIF_ICON | NIF_MESSAGE | NIF_TIP));
    EXPECT_EQ(restored->tip, L"连续打印：2 项未打印\n单击查看打印记录");
    EXPECT_TRUE(after.back().accepted && (after.back().flags & NIF_INFO)) << "the unseen notice is shown again";
    EXPECT_TRUE(icon.notice_pending());
    EXPECT_EQ(over, 0);

    ::DestroyWindow(owner.handle());
    EXPECT_EQ(area.calls().back().code, static_cast<DWORD>(NIM_DELETE)) << "and is removed at the end";
}

INSTANTIATE_TEST_SUITE_P(
    Taskbars, NotificationIconRecreated,
    testing::Values(
        Recreation{"HoldsTheOldIcon", [](TestNotificationArea&) {}, true, NIM_ADD},
        Recreation{"KnowsNothingOfIt", [](TestNotificationArea& area) { area.forget_icons(); }, true, NIM_ADD},
        Recreation{"HoldsItAndRefusesItsDelete", [](TestNotificationArea& area) { area.refuse_deletes(); }, true,
                   NIM_MODIFY},
        Recreation{"RefusesEverything",
                   [](TestNotificationArea& area) { area.set_answer(TestNotificationArea::Answer::Refuse); }, false,
                   0}),
    [](const testing::TestParamInfo<Recreation>& param_info) { return std::string(param_info.param.label); });

// What the area answers when the run ends and its notice is to be shown.
struct Refusal {
    const char* label;
    void (*during_run)(batch_print::NotificationIcon&, TestNotificationArea&);
    void (*at_the_end)(TestNotificationArea&);
    bool notice_waits;
};

void PrintTo(const Refusal& c, std::ostream* os) { *os << c.label; }

class NotificationIconRefused : public IconInTheTestsArea, public testing::WithParamInterface<Refusal> {};

TEST_P(NotificationIconRefused, MakesTheIconAgainForItsNoticeAndDeletesItAtTheEnd) {
    const Refusal& c = GetParam();
    start_a_run();
    if (c.during_run) c.during_run(icon, area);
    c.at_the_end(area);
    end_the_run_with_two_unprinted();

    EXPECT_EQ(icon.notice_pending(), c.notice_waits);
    EXPECT_EQ(shown, c.notice_waits ? 1 : 0);
    EXPECT_EQ(over, 0);
    if (c.notice_waits) {
        EXPECT_EQ(area.icons_held(), 1u);
        const auto notices = gravelin_test::notices(area.calls());
        ASSERT_FALSE(notices.empty());
        EXPECT_TRUE(notices.back().accepted) << "the notice is shown on the icon made again";
        EXPECT_EQ(notices.back().info_title, L"连续打印：2 项未打印");
    }

    ::DestroyWindow(owner.handle());
    EXPECT_EQ(area.calls().back().code, static_cast<DWORD>(NIM_DELETE)) << "the icon is deleted at the end";
    if (c.notice_waits) {
        EXPECT_EQ(area.icons_held(), 0u);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Areas, NotificationIconRefused,
    testing::Values(
        Refusal{"BusyOnce", nullptr, [](TestNotificationArea& area) { area.refuse_changes(1); }, true},
        Refusal{"BusyThreeTimes", nullptr, [](TestNotificationArea& area) { area.refuse_changes(3); }, true},
        Refusal{"LostTheIcon", nullptr, [](TestNotificationArea& area) { area.forget_icons(); }, true},
        Refusal{"RefusedItDuringTheRunAndTakesItAgain",
                [](batch_print::NotificationIcon& icon, TestNotificationArea& area) {
                    area.set_answer(TestNotificationArea::Answer::Refuse);
                    icon.set_tip(u"连续打印：正在打印 1/2 a.doc");
                    area.set_answer(TestNotificationArea::Answer::Accept);
                    area.forget_icons();
                },
                [](TestNotificationArea&) {}, true},
        Refusal{"TakesNoIconAnyMore", nullptr,
                [](TestNotificationArea& area) { area.set_answer(TestNotificationArea::Answer::Refuse); }, false}),
    [](const testing::TestParamInfo<Refusal>& param_info) { return std::string(param_info.param.label); });

// Two icons of one run record, as two Gravelins of a session have them (here in one process): the
// later one takes over the notice that waits, and a message alone ends no wait.
TEST(NotificationIconOfTheSession, TheLaterNoticeTakesOverTheOneThatWaitsAndAForgedMessageEndsNothing) {
    TestNotificationArea area(TestNotificationArea::Answer::Accept);
    ASSERT_TRUE(area.found_first());
    test_support::ScratchFolder folder;
    const std::wstring record = folder.file(L"GravelinPrintLog.txt");
    test_support::write_file(record, "\xEF\xBB\xBF");
    int earlier_over = 0;
    batch_print::NotificationIcon earlier({[] {}, [] {}, [] {}, [&] { ++earlier_over; }});
    IconOwner earlier_owner(earlier);
    earlier.show(earlier_owner.handle(), record);
    earlier.run_started();
    earlier.run_ended(u"连续打印：完成：已打印 0，失败 2，跳过 0", two_unprinted());
    ASSERT_TRUE(earlier.notice_pending());

    ::SendMessageW(earlier_owner.handle(), batch_print::WaitingNotice::taken_over_message(), 0, 0);
    EXPECT_TRUE(earlier.notice_pending()) << "the session's record still names it";

    // The later icon's owner: a plain window, which the test sends nothing.
    batch_print::NotificationIcon later({[] {}, [] {}, [] {}, [] {}});
    HWND later_owner =
        ::CreateWindowExW(0, L"STATIC", L"later", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    later.show(later_owner, record);
    later.run_started();
    later.run_ended(u"连续打印：完成：已打印 0，失败 1，跳过 0", {1, {{u"c.xls", u"失败：x"}}});
    EXPECT_TRUE(later.notice_pending());
    const auto notices = gravelin_test::notices(area.calls());
    ASSERT_FALSE(notices.empty());
    EXPECT_EQ(notices.back().owner, later_owner);
    EXPECT_EQ(notices.back().info_title, L"连续打印：3 项未打印") << "it counts both";
    EXPECT_EQ(notices.back().info.find(L"a.doc"), 0u) << "the earlier entries first";

    // The message comes through the earlier owner's queue.
    test_support::pump_until([&] { return earlier_over > 0; });
    EXPECT_EQ(earlier_over, 1) << "the earlier wait is over";
    EXPECT_FALSE(earlier.notice_pending());
    ::DestroyWindow(later_owner);
}

}  // namespace
