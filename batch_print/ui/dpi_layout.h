#pragma once
// Design sizes are at 96 dpi; on screen they scale with the monitor's DPI (per-monitor v2).
#include <windows.h>

#include "win32/dpi_scaling.h"
#include "win32/unique_handle.h"

namespace batch_print {

using win32::create_font;
using win32::scale;

// The DPI of the monitor the window is on.
UINT window_dpi(HWND window);

// The outer size of a window whose client area has the given design size.
SIZE outer_size_for_client(int design_width, int design_height, DWORD style, DWORD ex_style, UINT dpi);

// The top-left corner that centres a window of this outer size on the monitor.
POINT centred_on(HMONITOR monitor, SIZE outer);

// Where a child goes when its parent is resized: anchored to the left, the right or both.
enum class Anchor { Left, Right, LeftAndRight };

struct DesignRect {
    int left, top, width, height;
};

// The child's rectangle in its parent, in pixels, for the parent's current width.
RECT anchored_rect(const DesignRect& design, Anchor anchor, int design_parent_width, int parent_width, UINT dpi);

}  // namespace batch_print
