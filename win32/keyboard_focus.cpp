/*
 * Remembers which child control had the focus and returns it when the window is active again; a
 * control that is gone, hidden or disabled is skipped.
 */
#include "keyboard_focus.h"

namespace win32 {

void remembered_focus::remember(HWND window) {
    const HWND focus = ::GetFocus();
    // Focus outside the window's children leaves the earlier choice in place.
    if (focus && ::IsChild(window, focus)) control_ = focus;
}

void remembered_focus::restore(HWND window, WPARAM activate_wparam) const {
    if (HIWORD(activate_wparam)) return;  // minimised: nothing is to have the focus
    give_to_control(window);
}

void remembered_focus::restore_from(HWND window, HWND previous) {
    if (previous && ::IsChild(window, previous)) control_ = previous;
    if (!::IsIconic(window)) give_to_control(window);
}

void remembered_focus::give_to_control(HWND window) const {
    if (control_ && ::IsChild(window, control_) && ::IsWindowVisible(control_) && ::IsWindowEnabled(control_))
        ::SetFocus(control_);
}

void show_focus_cues(HWND window) {
    ::SendMessageW(window, WM_CHANGEUISTATE, MAKEWPARAM(UIS_CLEAR, UISF_HIDEFOCUS), 0);
}

WPARAM without_hiding_focus(WPARAM wparam) {
    const WORD action = LOWORD(wparam);
    // UIS_CLEAR hides nothing and passes unchanged. UIS_SET with UISF_HIDEFOCUS | UISF_HIDEACCEL
    // keeps just UISF_HIDEACCEL.
    if (action != UIS_SET && action != UIS_INITIALIZE) return wparam;
    return MAKEWPARAM(action, HIWORD(wparam) & ~UISF_HIDEFOCUS);
}

}  // namespace win32
