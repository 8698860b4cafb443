/*
 * Computes window and child rectangles in pixels, scaling design sizes first and then combining
 * them with real pixel values such as the frame, the monitor or the parent's width.
 */
#include "batch_print/ui/dpi_layout.h"

#include <algorithm>

#include "win32/newer_functions.h"

namespace batch_print {

UINT window_dpi(HWND window) { return win32::window_dpi(window); }

SIZE outer_size_for_client(int design_width, int design_height, DWORD style, DWORD ex_style, UINT dpi) {
    const RECT rect =
        win32::outer_rect_for_client({0, 0, scale(design_width, dpi), scale(design_height, dpi)}, style, ex_style, dpi);
    // The frame puts left and top below zero: with 8 pixels on each side, a client width of 472
    // spans -8 to 480, so 488.
    return {rect.right - rect.left, rect.bottom - rect.top};
}

POINT centred_on(HMONITOR monitor, SIZE outer) {
    MONITORINFO info{};
    info.cbSize = sizeof(info);
    ::GetMonitorInfoW(monitor, &info);
    const RECT& screen = info.rcMonitor;
    return {screen.left + (screen.right - screen.left - outer.cx) / 2,
            screen.top + (screen.bottom - screen.top - outer.cy) / 2};
}

RECT anchored_rect(const DesignRect& design, Anchor anchor, int design_parent_width, int parent_width, UINT dpi) {
    const int left = scale(design.left, dpi);
    const int top = scale(design.top, dpi);
    const int width = scale(design.width, dpi);
    const int height = scale(design.height, dpi);
    // For a child at 547, 81 wide, in a design width of 643, the margin is 15 at 96 dpi; in a
    // parent 800 wide, Anchor::Right gives 704 to 785.
    const int right_margin = scale(design_parent_width - design.left - design.width, dpi);
    switch (anchor) {
        case Anchor::Right:
            return {parent_width - right_margin - width, top, parent_width - right_margin, top + height};
        // In a very narrow parent the right edge stops at left, so the width becomes 0 and not
        // negative.
        case Anchor::LeftAndRight: return {left, top, std::max(left, parent_width - right_margin), top + height};
        case Anchor::Left: break;
    }
    return {left, top, left + width, top + height};
}

}  // namespace batch_print
