#include "program_icon.h"

#include <commctrl.h>

#include "newer_functions.h"

namespace win32 {
namespace {

using load_icon_with_scale_down_function = HRESULT(WINAPI*)(HINSTANCE, PCWSTR, int, int, HICON*);

// comctl32 6 (Windows Vista and later) scales down from the next larger image, which looks
// better than LoadImageW's stretch of the nearest one; looked up so that version 5 still works.
load_icon_with_scale_down_function icon_scaler() {
    const HMODULE comctl32 = ::GetModuleHandleW(L"comctl32.dll");
    if (!comctl32) return nullptr;
    return reinterpret_cast<load_icon_with_scale_down_function>(
        reinterpret_cast<void*>(::GetProcAddress(comctl32, "LoadIconWithScaleDown")));
}

}  // namespace

int icon_pixels(icon_size size, UINT dpi) {
    return system_metric_for_dpi(size == icon_size::small ? SM_CXSMICON : SM_CXICON, dpi);
}

unique_hicon load_program_icon(icon_size size, UINT dpi) {
    const HINSTANCE program = ::GetModuleHandleW(nullptr);
    const int pixels = icon_pixels(size, dpi);
    static const auto scale_down = icon_scaler();
    HICON icon = nullptr;
    if (scale_down && SUCCEEDED(scale_down(program, MAKEINTRESOURCEW(kProgramIconId), pixels, pixels, &icon)))
        return unique_hicon(icon);
    return unique_hicon(static_cast<HICON>(
        ::LoadImageW(program, MAKEINTRESOURCEW(kProgramIconId), IMAGE_ICON, pixels, pixels, LR_DEFAULTCOLOR)));
}

HICON program_class_icon() {
    const HICON own = ::LoadIconW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(kProgramIconId));
    return own ? own : ::LoadIconW(nullptr, IDI_APPLICATION);
}

void window_icons::apply(HWND window, UINT dpi) {
    // The new ones are set before the old ones go, so the window never shows a destroyed icon.
    unique_hicon small = load_program_icon(icon_size::small, dpi);
    unique_hicon large = load_program_icon(icon_size::large, dpi);
    if (small) ::SendMessageW(window, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small.get()));
    if (large) ::SendMessageW(window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(large.get()));
    if (small) small_ = std::move(small);
    if (large) large_ = std::move(large);
}

}  // namespace win32
