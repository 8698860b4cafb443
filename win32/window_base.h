#pragma once
// The base of the programs' top-level windows: owns the window handle, routes the window
// procedure to the C++ object, follows a DPI change and destroys the window.
//
// Usage:
//   class MyWindow : public win32::window_base<MyWindow> {
//   public:
//       MyWindow() {
//           create(kExStyle, L"ClassName", L"Caption", kStyle, owner);   // registers the class once
//       }
//       ~MyWindow() { destroy(); }   // first, while the members the window uses still exist
//   private:
//       friend window_base;
//       // Every message but WM_NCCREATE and WM_DPICHANGED; end with default_procedure(...).
//       LRESULT handle_message(UINT message, WPARAM wparam, LPARAM lparam);
//       // Lay out again at the new DPI; the base then moves the window where Windows suggests.
//       void on_dpi_changed(UINT dpi);
//   };
// After WM_NCDESTROY (the window was closed by Windows or by the object) handle() is null.
#include <windows.h>

#include <string>

#include "win32/window_class.h"
#include "win32/win32_error.h"

namespace win32 {

#ifndef WM_DPICHANGED
#define WM_DPICHANGED 0x02E0
#endif

template <typename Derived>
class window_base {
public:
    window_base(const window_base&) = delete;
    window_base& operator=(const window_base&) = delete;

    HWND handle() const { return window_; }

protected:
    window_base() = default;
    ~window_base() { destroy(); }

    // Registers the class (once per process) and creates the window; raises when either fails.
    void create(DWORD ex_style, const wchar_t* class_name, const wchar_t* caption, DWORD style, HWND owner,
                HICON icon = nullptr) {
        register_window_class(class_name, &procedure, icon);
        const HWND created = ::CreateWindowExW(ex_style, class_name, caption, style, 0, 0, 100, 100, owner, nullptr,
                                               ::GetModuleHandleW(nullptr), static_cast<Derived*>(this));
        if (!created) {
            const DWORD error = ::GetLastError();
            throw win32_error(L"无法创建窗口 " + std::wstring(class_name) + L"。", error);
        }
    }

    // Destroys the window without telling the object: no handler runs during destruction.
    void destroy() {
        if (!window_) return;
        const HWND window = window_;
        window_ = nullptr;
        ::SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        ::DestroyWindow(window);
    }

    LRESULT default_procedure(UINT message, WPARAM wparam, LPARAM lparam) {
        return ::DefWindowProcW(window_, message, wparam, lparam);
    }

private:
    static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
        auto* self = window_object<Derived>(window, message, lparam);
        if (!self) return ::DefWindowProcW(window, message, wparam, lparam);
        window_base& base = *self;
        if (message == WM_NCCREATE) base.window_ = window;
        if (message == WM_DPICHANGED) {
            self->on_dpi_changed(HIWORD(wparam));
            const auto* suggested = reinterpret_cast<const RECT*>(lparam);
            ::SetWindowPos(window, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                           suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
            return 0;
        }
        const LRESULT result = self->handle_message(message, wparam, lparam);
        if (message == WM_NCDESTROY) {
            ::SetWindowLongPtrW(window, GWLP_USERDATA, 0);
            base.window_ = nullptr;
        }
        return result;
    }

    HWND window_ = nullptr;
};

}  // namespace win32
