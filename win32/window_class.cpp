/*
 * Registers a window class for the executable's module; a name already registered there counts as
 * success.
 */
#include "window_class.h"

#include <string>

#include "win32_error.h"

namespace win32 {

void register_window_class(const wchar_t* name, WNDPROC procedure, HICON icon) {
    WNDCLASSEXW type{};
    type.cbSize = sizeof(type);
    type.lpfnWndProc = procedure;
    type.hInstance = ::GetModuleHandleW(nullptr);
    type.hIcon = icon;
    type.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    // A system colour is passed as its index plus one, since 0 means no brush.
    type.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    type.lpszClassName = name;
    if (::RegisterClassExW(&type)) return;
    const DWORD error = ::GetLastError();
    // On a repeated name the first registration's procedure and icon stay in force.
    if (error != ERROR_CLASS_ALREADY_EXISTS) throw win32_error(L"无法注册窗口类 " + std::wstring(name) + L"。", error);
}

}  // namespace win32
