#pragma once
// Design sizes are at 96 dpi; on screen they scale with the DPI of the window's monitor.
#include <windows.h>

#include "win32/unique_handle.h"

namespace win32 {

inline constexpr UINT kDesignDpi = 96;

// A design size in pixels at the given DPI.
int scale(int design, UINT dpi);

// A font of the given character height in design pixels (a negative LOGFONT height); raises
// when the system cannot create it.
unique_hfont create_font(const wchar_t* face, int design_pixel_height, UINT dpi);

}  // namespace win32
