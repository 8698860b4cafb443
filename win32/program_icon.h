#pragma once
// The program's own icon (icon group 1 of its .exe, the one Explorer and the taskbar show), at
// the size that a window's DPI asks for.
#include <windows.h>

#include "win32/unique_handle.h"

namespace win32 {

inline constexpr WORD kProgramIconId = 1;

// Small: the caption and the notification area; large: Alt+Tab and the taskbar.
enum class icon_size { small, large };

// The icon's side in pixels at dpi: the system's small or large icon metric at that DPI.
int icon_pixels(icon_size size, UINT dpi);

// The program's icon at that size, scaled down from a larger image where the file has none of
// the size; empty when the program has no icon of its own.
unique_hicon load_program_icon(icon_size size, UINT dpi);

// For a window class: the program's icon at the system's size, or the system's application icon
// where the program has none (both shared, never destroyed).
HICON program_class_icon();

// The icons of one top-level window at its DPI, set with WM_SETICON and kept while it shows them.
// Members of the window's object, destroyed after the window.
class window_icons {
public:
    void apply(HWND window, UINT dpi);

private:
    unique_hicon small_;
    unique_hicon large_;
};

}  // namespace win32
