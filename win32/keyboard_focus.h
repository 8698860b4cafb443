#pragma once
// The keyboard focus of a top-level window that holds controls, kept as a dialog box keeps it:
// the control that had the focus when the window was deactivated or minimised gets it back when
// the window is activated or given the focus again (after a message box, a dialog, another
// program, a restore), and the focus is always drawn, not only after the first key press.
#include <windows.h>

namespace win32 {

class remembered_focus {
public:
    // first: the control that gets the focus at the window's first activation.
    explicit remembered_focus(HWND first = nullptr) : control_(first) {}

    // On WM_ACTIVATE with WA_INACTIVE, and on the minimise command, before the default procedure.
    void remember(HWND window);
    // On WM_ACTIVATE otherwise, after the default procedure (which focuses the window itself).
    void restore(HWND window, WPARAM activate_wparam) const;
    // On WM_SETFOCUS of the window itself (a restore from the taskbar activates the window while
    // it is still minimised, and focuses it only afterwards): the focus goes on to the control,
    // the one that has just lost it where that is one of the window's.
    void restore_from(HWND window, HWND previous);

private:
    void give_to_control(HWND window) const;

    HWND control_;
};

// Shows the focus in the window and all its controls from now on.
void show_focus_cues(HWND window);

// For WM_CHANGEUISTATE and WM_UPDATEUISTATE: the request without hiding the focus.
WPARAM without_hiding_focus(WPARAM wparam);

}  // namespace win32
