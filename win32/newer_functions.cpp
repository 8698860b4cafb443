/*
 * Looks up the DPI functions of user32.dll by name and falls back to calls that older systems
 * have. Each query follows one pattern: a function-local static keeps the pointer found by its
 * first call, then the atomic switch decides at each call whether to use it. Both DPI queries fall
 * back to screen_dpi, and the metric fallback scales from system_dpi.
 */
#include "newer_functions.h"

#include <atomic>
#include <type_traits>

#include "scope_exit.h"

namespace win32 {
namespace {

std::atomic<bool> newer_functions_allowed{true};

// Looked up once; null where the system lacks it. The test switch is checked at each call.
template <typename Function>
Function user32_function(const char* name) {
    const HMODULE user32 = ::GetModuleHandleW(L"user32.dll");
    // The step through void* avoids compiler warnings about casting between unlike function
    // pointer types.
    return user32 ? reinterpret_cast<Function>(reinterpret_cast<void*>(::GetProcAddress(user32, name))) : nullptr;
}

using get_dpi_for_window_function = UINT(WINAPI*)(HWND);
using get_dpi_for_system_function = UINT(WINAPI*)();
using adjust_window_rect_ex_for_dpi_function = BOOL(WINAPI*)(RECT*, DWORD, BOOL, DWORD, UINT);
using get_system_metrics_for_dpi_function = int(WINAPI*)(int, UINT);

UINT screen_dpi() {
    const HDC screen = ::GetDC(nullptr);
    if (!screen) return USER_DEFAULT_SCREEN_DPI;
    const scope_exit release([screen] { ::ReleaseDC(nullptr, screen); });
    const int dpi = ::GetDeviceCaps(screen, LOGPIXELSX);
    return dpi > 0 ? static_cast<UINT>(dpi) : USER_DEFAULT_SCREEN_DPI;
}

}  // namespace

UINT window_dpi(HWND window) {
    static const auto get_dpi_for_window = user32_function<get_dpi_for_window_function>("GetDpiForWindow");
    if (!get_dpi_for_window || !newer_functions_allowed.load()) return screen_dpi();
    const UINT dpi = get_dpi_for_window(window);
    // GetDpiForWindow returns 0 for an invalid window; the default of 96 keeps callers from
    // scaling by zero.
    return dpi ? dpi : USER_DEFAULT_SCREEN_DPI;
}

UINT system_dpi() {
    static const auto get_dpi_for_system = user32_function<get_dpi_for_system_function>("GetDpiForSystem");
    if (!get_dpi_for_system || !newer_functions_allowed.load()) return screen_dpi();
    return get_dpi_for_system();
}

// client is a copy that either function widens in place; FALSE says that the window has no menu
// bar.
RECT outer_rect_for_client(RECT client, DWORD style, DWORD ex_style, UINT dpi) {
    static const auto adjust_for_dpi =
        user32_function<adjust_window_rect_ex_for_dpi_function>("AdjustWindowRectExForDpi");
    if (adjust_for_dpi && newer_functions_allowed.load())
        adjust_for_dpi(&client, style, FALSE, ex_style, dpi);
    else
        ::AdjustWindowRectEx(&client, style, FALSE, ex_style);
    return client;
}

int system_metric_for_dpi(int index, UINT dpi) {
    static const auto get_for_dpi = user32_function<get_system_metrics_for_dpi_function>("GetSystemMetricsForDpi");
    if (get_for_dpi && newer_functions_allowed.load()) return get_for_dpi(index, dpi);
    // A 16-pixel metric at a system DPI of 96 becomes 24 at 144.
    return ::MulDiv(::GetSystemMetrics(index), static_cast<int>(dpi), static_cast<int>(system_dpi()));
}

void allow_newer_functions(bool allowed) { newer_functions_allowed.store(allowed); }

}  // namespace win32
