#pragma once
// The one place that calls functions newer than Windows 7: each is looked up at run time and,
// where the system lacks it, the older system's way is taken instead. On Windows 10 1607 and
// later the newer functions run, so windows follow their monitor's DPI (per-monitor v2).
#include <windows.h>

namespace win32 {

// GetDpiForWindow; else the screen's LOGPIXELSX (the one DPI of older systems).
UINT window_dpi(HWND window);

// GetDpiForSystem; else the screen's LOGPIXELSX.
UINT system_dpi();

// AdjustWindowRectExForDpi; else AdjustWindowRectEx (frames at the system DPI).
RECT outer_rect_for_client(RECT client, DWORD style, DWORD ex_style, UINT dpi);

// GetSystemMetricsForDpi; else GetSystemMetrics scaled from the system DPI to dpi.
int system_metric_for_dpi(int index, UINT dpi);

// false makes every look-up fail, so the Windows 7 way is taken on a newer system too (the
// tests try that path with it); true restores the look-up.
void allow_newer_functions(bool allowed);

}  // namespace win32
