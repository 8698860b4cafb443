// Gravelin's windows as on Windows 7: every function newer than Windows 7 looked up and not
// found, so the windows take the screen's one DPI and the older frame calculation.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "batch_print/outside_names.h"
#include "batch_print/ui/copies_dialog.h"
#include "batch_print/ui/main_window.h"
#include "remote_list_view.h"
#include "scratch_folder.h"
#include "win32/newer_functions.h"

namespace {

namespace ids = batch_print::ids;

// The screen's device context must be given back, so the value is kept in a variable until after
// the release.
int screen_dpi() {
    const HDC screen = ::GetDC(nullptr);
    const int dpi = ::GetDeviceCaps(screen, LOGPIXELSX);
    ::ReleaseDC(nullptr, screen);
    return dpi;
}

// Design sizes are for 96 DPI. MulDiv rounds to the nearest: at 144 DPI a width of 81 becomes 122,
// from 121.5.
int at_screen_dpi(int design) { return ::MulDiv(design, screen_dpi(), 96); }

SIZE client_size(HWND window) {
    RECT client{};
    ::GetClientRect(window, &client);
    return {client.right, client.bottom};
}

// The control's rectangle in its parent's client coordinates.
RECT placed(HWND control) {
    // The window rectangle comes in screen coordinates; passed on as two points, both its corners
    // are moved into the parent's.
    RECT rect{};
    ::GetWindowRect(control, &rect);
    ::MapWindowPoints(HWND_DESKTOP, ::GetParent(control), reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

class WithoutNewerFunctions : public testing::Test {
protected:
    void SetUp() override {
        use_as_temporary_folder(temp);
        INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_STANDARD_CLASSES | ICC_LISTVIEW_CLASSES};
        ::InitCommonControlsEx(&controls);
        // Switched off before the window is made, so that its creation already runs without them.
        win32::allow_newer_functions(false);
        window = std::make_unique<batch_print::ui::MainWindow>();
        window->show();
    }
    void TearDown() override {
        // The window goes first, so that it also ends without the newer functions. The switch is
        // no member of the fixture and has to be set back for other tests.
        window.reset();
        win32::allow_newer_functions(true);
    }

    test_support::ScratchFolder temp;
    std::unique_ptr<batch_print::ui::MainWindow> window;
};

TEST_F(WithoutNewerFunctions, MainWindowLaysOutAtTheScreenDpi) {
    ASSERT_NE(window->handle(), nullptr);
    const SIZE client = client_size(window->handle());
    EXPECT_EQ(client.cx, at_screen_dpi(643));
    EXPECT_EQ(client.cy, at_screen_dpi(467));

    const RECT print_button = placed(test_support::find_control(window->handle(), ids::print_button));
    // The right margin (15) and the width (81) are taken from the client width, each scaled and
    // rounded on its own. At 144 DPI that gives 965 - 23 - 122 = 820, while 547 scaled directly
    // would give 821.
    EXPECT_EQ(print_button.left, at_screen_dpi(643) - at_screen_dpi(643 - 547 - 81) - at_screen_dpi(81));
    EXPECT_EQ(print_button.top, at_screen_dpi(9));
    EXPECT_EQ(print_button.bottom - print_button.top, at_screen_dpi(33));

    const RECT list = placed(test_support::find_control(window->handle(), ids::print_list));
    EXPECT_EQ(list.top, at_screen_dpi(49) + at_screen_dpi(44));
    EXPECT_EQ(list.bottom, client.cy);
}

TEST_F(WithoutNewerFunctions, CopiesDialogLaysOutAndTakesACount) {
    batch_print::ui::CopiesDialog dialog(window->handle(), batch_print::ui::kCopiesPrompt);
    const SIZE client = client_size(dialog.handle());
    EXPECT_EQ(client.cx, at_screen_dpi(472));
    EXPECT_EQ(client.cy, at_screen_dpi(124));

    dialog.set_text(L"12");
    // Confirmed from inside the dialog's own message loop.
    ::PostMessageW(dialog.handle(), WM_COMMAND, MAKEWPARAM(ids::confirm_button, BN_CLICKED), 0);
    // Blocks until the dialog closes, which the click posted above brings about: posted and not
    // sent, it waits in the queue until the dialog's loop takes it.
    EXPECT_TRUE(dialog.show_modal());
    EXPECT_EQ(dialog.text(), L"12");
    EXPECT_TRUE(::IsWindowEnabled(window->handle())) << "the owner comes back when the dialog closes";
}

}  // namespace
