// Gravelin's notification icon in this process, against a notification area of the test's own:
// the menu that the icon's right click opens, read as it opens.
#include <gtest/gtest.h>
#include <windows.h>
#include <shellapi.h>

#include <string>
#include <vector>

#include "batch_print/ui/notification_icon.h"
#include "eventually.h"
#include "test_notification_area.h"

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
// opened reads the menu and closes it again. (The icon asks for no notifications of its menu.)
std::vector<MenuItem> menu_seen;
bool menu_opened = false;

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
        ::EndMenu();
    }
    return ::CallNextHookEx(nullptr, code, wparam, lparam);
}

std::vector<MenuItem> open_menu(const IconCall& icon) {
    menu_opened = false;
    TestNotificationArea::send_event(icon, WM_CONTEXTMENU);
    // Comes to the menu's loop once the menu is open, if nothing else does.
    ::PostMessageW(icon.owner, WM_NULL, 0, 0);
    test_support::eventually([] {
        MSG message;
        while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageW(&message);
        return menu_opened;
    });
    return menu_seen;
}

TEST(NotificationIconMenu, OffersStopAndTheListWhileTheRunLastsOnly) {
    TestNotificationArea area(TestNotificationArea::Answer::Accept);
    ASSERT_TRUE(area.found_first());
    HWND owner = ::CreateWindowExW(0, L"STATIC", L"owner", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(owner, nullptr);
    plain_procedure = reinterpret_cast<WNDPROC>(
        ::SetWindowLongPtrW(owner, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(owner_procedure)));
    int actions = 0;
    batch_print::NotificationIcon icon({[&] { ++actions; }, [&] { ++actions; }, [&] { ++actions; }});
    owned_icon = &icon;
    const HHOOK hook = ::SetWindowsHookExW(WH_MSGFILTER, read_menu, nullptr, ::GetCurrentThreadId());

    icon.show(owner, L"");
    icon.run_started();
    const auto calls = area.calls();
    ASSERT_FALSE(calls.empty());
    ASSERT_EQ(calls.front().code, static_cast<DWORD>(NIM_ADD));
    EXPECT_EQ(open_menu(calls.front()), (std::vector<MenuItem>{{L"停止打印", true}, {L"显示打印列表", true}}));

    icon.run_ended(u"连续打印：完成：已打印 1，失败 0，跳过 0", std::nullopt);
    EXPECT_EQ(open_menu(calls.front()), (std::vector<MenuItem>{{L"停止打印", false}, {L"显示打印列表", false}}))
        << "after the run there is nothing to stop or show";
    EXPECT_EQ(actions, 0) << "a menu closed without a choice does nothing";

    ::UnhookWindowsHookEx(hook);
    ::DestroyWindow(owner);
    owned_icon = nullptr;
    EXPECT_EQ(area.calls().back().code, static_cast<DWORD>(NIM_DELETE)) << "the owner's end removes the icon";
}

}  // namespace
