#pragma once
// The programs' own window classes, and the routing of a window's messages to the C++ object
// that created it.
#include <windows.h>

namespace win32 {

// A class with the arrow cursor and the button-face background, registered once per process.
// Raises when the system refuses it.
void register_window_class(const wchar_t* name, WNDPROC procedure, HICON icon = nullptr);

// The object passed as the last argument of CreateWindowExW, kept with the window from
// WM_NCCREATE on; null for the messages that come before it.
template <typename Window>
Window* window_object(HWND window, UINT message, LPARAM lparam) {
    if (message == WM_NCCREATE) {
        auto* created = static_cast<Window*>(reinterpret_cast<CREATESTRUCTW*>(lparam)->lpCreateParams);
        ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(created));
    }
    return reinterpret_cast<Window*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
}

}  // namespace win32
