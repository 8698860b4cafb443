// The main window inside the test program: what cannot be seen from outside (the window timer, the
// menu's items) and the check boxes under the mouse.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "batch_print/outside_names.h"
#include "batch_print/ui/main_window.h"
#include "gravelin_test_support.h"
#include "message_box_answerer.h"
#include "message_pumping.h"
#include "remote_list_view.h"
#include "scratch_folder.h"

namespace {

using namespace std::chrono_literals;
using gravelin_test::crlf;
using test_support::pump_until;
using test_support::ScratchFolder;
namespace ids = batch_print::ids;

// The main window of this program, with this test's own temporary folder.
class InProcessMainWindow : public testing::Test {
protected:
    // Not SetUp itself, because the files the window loads must be written to the temporary folder
    // first. The folder is set before the window is made.
    void start() {
        use_as_temporary_folder(temp);
        INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_STANDARD_CLASSES | ICC_LISTVIEW_CLASSES};
        ::InitCommonControlsEx(&controls);
        form = std::make_unique<batch_print::ui::MainWindow>();
        form->show();
    }
    void TearDown() override { form.reset(); }

    HWND list() const { return test_support::find_control(form->handle(), ids::print_list); }

    // Declared before the window, so the folder outlives it.
    ScratchFolder temp;
    std::unique_ptr<batch_print::ui::MainWindow> form;
};

struct TimerCase {
    const char* flag;
    bool armed;
};

void PrintTo(const TimerCase& c, std::ostream* os) { *os << "flag '" << c.flag << "'"; }

class AutomaticRunTimer : public InProcessMainWindow, public testing::WithParamInterface<TimerCase> {};

// Flag "1" arms the timer; its first tick runs the print run once without asking (here a
// picture that is not there: no message either, the notice of the run's end says it) and closes
// the window once that notice was seen.
TEST_P(AutomaticRunTimer, RunsOnlyForFlagOne) {
    test_support::write_file(temp.file(L"GravelinParaSP.Dat"),
                             crlf({"E:\\", GetParam().flag, "10", "10", "700", "500", "148", "210"}));
    test_support::write_file(temp.file(L"GravelinDataSP.Dat"), crlf({"   1  a.jpg"}));
    // In place before the window starts, so that it can also see boxes shown while loading; the
    // test expects none at all.
    test_support::MessageBoxAnswerer answerer;
    start();
    ASSERT_EQ(form->print_list().size(), 1u) << "loaded at the first activation";
    EXPECT_EQ(form->print_button_tag(), GetParam().armed ? batch_print::ui::kAutomaticRunTag : 0);

    int ticks = 0;
    // Matched by window and timer id as well, so that the tick of another timer is not counted.
    const auto count_ticks = [&](const MSG& message) {
        if (message.message == WM_TIMER && message.hwnd == form->handle() && message.wParam == ids::automatic_run_timer)
            ++ticks;
    };
    // The end is read from the record, whose last line then holds "end" between tabs, because the
    // window can stay open while the notice waits.
    const auto run_ended = [&] {
        const auto lines = gravelin_test::record_lines(temp);
        return !lines.empty() && lines.back().find("\tend\t") != std::string::npos;
    };
    // An unarmed window should meet neither condition, so the full second passes and a tick within
    // it would be counted.
    pump_until([&] { return form->handle() == nullptr || run_ended(); }, GetParam().armed ? 30s : 1s, count_ticks);
    if (GetParam().armed) {
        // The picture was not printed: the notice waits to be seen, and the icon's "关闭" ends it.
        if (form->handle()) form->close();
        // Ticks are counted through this wait too, so a second one before the window is gone would
        // show.
        pump_until([&] { return form->handle() == nullptr; }, 30s, count_ticks);
        EXPECT_EQ(ticks, 1) << "the timer stops at its first tick";
        EXPECT_EQ(form->handle(), nullptr) << "the automatic run closes the window";
    } else {
        EXPECT_EQ(ticks, 0);
        EXPECT_NE(form->handle(), nullptr);
    }
    EXPECT_TRUE(answerer.seen().empty());
}

// The flag must match exactly: "1 ", with a blank after it, does not arm the timer.
INSTANTIATE_TEST_SUITE_P(Cases, AutomaticRunTimer,
                         testing::Values(TimerCase{"1", true}, TimerCase{"0", false}, TimerCase{"1 ", false}),
                         [](const auto& param_info) {
                             // Two cases are off, so the index keeps the test names apart: armed0,
                             // off1, off2.
                             return std::string(param_info.param.armed ? "armed" : "off") +
                                    std::to_string(param_info.index);
                         });

// The first point from the left of the row that lies on its check box.
POINT check_box_point(HWND list, int index) {
    RECT row{};
    // On input the message takes from `left` which rectangle is wanted, then overwrites it with
    // the coordinate.
    row.left = LVIR_BOUNDS;
    ::SendMessageW(list, LVM_GETITEMRECT, index, reinterpret_cast<LPARAM>(&row));
    // Walks along the middle of the row, at most 40 pixels, until a point hits both this row and
    // its state icon, which is where a list view draws its check box.
    for (int x = row.left; x < row.left + 40; ++x) {
        LVHITTESTINFO hit{};
        hit.pt = {x, (row.top + row.bottom) / 2};
        if (::SendMessageW(list, LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)) == index &&
            (hit.flags & LVHT_ONITEMSTATEICON))
            return hit.pt;
    }
    // ADD_FAILURE marks the test as failed but lets it go on, with the point 0, 0.
    ADD_FAILURE() << "no check box found in row " << index;
    return {};
}

void click(HWND window, POINT point, bool twice = false) {
    const LPARAM where = MAKELPARAM(point.x, point.y);
    ::SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, where);
    ::SendMessageW(window, WM_LBUTTONUP, 0, where);
    // Windows reports the second press of a double click as WM_LBUTTONDBLCLK in place of
    // WM_LBUTTONDOWN.
    if (twice) {
        ::SendMessageW(window, WM_LBUTTONDBLCLK, MK_LBUTTON, where);
        ::SendMessageW(window, WM_LBUTTONUP, 0, where);
    }
}

class CheckMarks : public InProcessMainWindow {
protected:
    void SetUp() override {
        test_support::write_file(temp.file(L"GravelinPara.Dat"), crlf({"D:\\", "10", "10", "700", "500"}));
        test_support::write_file(temp.file(L"GravelinData.Dat"), crlf({"   1  a.doc", "   1  b.doc", "   1  c.doc"}));
        start();
        ASSERT_EQ(form->print_list().size(), 3u);
    }
    // Reads the program's own list and not the control, so that the two can be compared.
    std::vector<bool> marks() const {
        std::vector<bool> result;
        for (const auto& item : form->print_list()) result.push_back(item.checked);
        return result;
    }
};

TEST_F(CheckMarks, ClickOnTheBoxTogglesItAndTheListShowsIt) {
    click(list(), check_box_point(list(), 1));
    // All three rows start checked, so the click shows as the one false.
    EXPECT_EQ(marks(), (std::vector<bool>{true, false, true}));
    EXPECT_EQ(test_support::list_view_checks(list()), (std::vector<bool>{true, false, true}));
    click(list(), check_box_point(list(), 1));
    EXPECT_EQ(marks(), (std::vector<bool>{true, true, true}));
}

TEST_F(CheckMarks, DoubleClickOnTheBoxTogglesTwice) {
    click(list(), check_box_point(list(), 2), true);
    EXPECT_EQ(marks(), (std::vector<bool>{true, true, true}));
}

TEST_F(CheckMarks, ClickOnTheTextSelectsWithoutToggling) {
    POINT on_box = check_box_point(list(), 0);
    // 60 pixels right of the box's first point lies on the text. The click there gives row 0 the
    // focus, and the space key then toggles the focused row.
    click(list(), {on_box.x + 60, on_box.y});
    EXPECT_EQ(marks(), (std::vector<bool>{true, true, true}));
    EXPECT_EQ(ListView_GetNextItem(list(), -1, LVNI_FOCUSED), 0);
    ::SendMessageW(list(), WM_KEYDOWN, VK_SPACE, 0);
    EXPECT_EQ(marks(), (std::vector<bool>{false, true, true}));
}

// What the menu shows while it is open, read from its own window, which is then closed.
std::vector<std::wstring> seen_menu;

void CALLBACK read_open_menu(HWND, UINT, UINT_PTR timer, DWORD) {
    HWND menu_window = ::FindWindowW(L"#32768", nullptr);
    // The menu may not be open yet; the timer keeps running and tries again.
    if (!menu_window || !::IsWindowVisible(menu_window)) return;
    ::KillTimer(nullptr, timer);
    auto menu = reinterpret_cast<HMENU>(::SendMessageW(menu_window, MN_GETHMENU, 0, 0));
    // Items are asked for by position, so that separators come up in their place too.
    for (int i = 0; i < ::GetMenuItemCount(menu); ++i) {
        wchar_t text[64] = {};
        MENUITEMINFOW item{};
        item.cbSize = sizeof(item);
        item.fMask = MIIM_FTYPE | MIIM_ID;
        ::GetMenuItemInfoW(menu, i, TRUE, &item);
        ::GetMenuStringW(menu, i, text, 64, MF_BYPOSITION);
        seen_menu.push_back((item.fType & MFT_SEPARATOR) ? L"-" : std::to_wstring(item.wID) + L" " + text);
    }
    ::EndMenu();
}

TEST_F(InProcessMainWindow, SelectionMenuButtonShowsTheMenu) {
    start();
    seen_menu.clear();
    // Set before the menu opens: the next call returns only once the menu is closed, and the
    // menu's own message loop runs this callback, which reads the menu and closes it. A timer
    // without a window gets its id from the system, so the returned one is kept for KillTimer.
    const UINT_PTR timer = ::SetTimer(nullptr, 0, 50, read_open_menu);
    form->on_selection_menu_button();
    ::KillTimer(nullptr, timer);
    EXPECT_EQ(seen_menu,
              (std::vector<std::wstring>{L"201 全选", L"202 全不选", L"203 反选", L"-", L"205 重置打印份数"}));
}

}  // namespace
