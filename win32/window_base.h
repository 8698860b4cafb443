#pragma once
// The base of the programs' top-level windows: owns the window handle, routes the window
// procedure to the C++ object, follows a DPI change and destroys the window. The window
// procedure is the one barrier of every handler: an exception that escapes one becomes the
// standard error report (a message box with the error's text), and the message loop goes on.
//
// Usage:
//   class MyWindow : public win32::window_base<MyWindow> {
//   public:
//       MyWindow() {
//           create(kExStyle, L"ClassName", L"Caption", kStyle, owner);  // registers the class once
//       }
//       ~MyWindow() { destroy(); }   // first, while the members the window uses still exist
//   private:
//       friend window_base;
//       // Every message but WM_NCCREATE and WM_DPICHANGED; end with default_procedure(...).
//       // May throw: the message then returns 0 after the report.
//       LRESULT handle_message(UINT message, WPARAM wparam, LPARAM lparam);
//       // Lay out again at the new DPI; the base then moves the window where Windows suggests.
//       void on_dpi_changed(UINT dpi);
//   };
// After WM_NCDESTROY (the window was closed by Windows or by the object) handle() is null.
#include <windows.h>

#include <exception>
#include <string>

#include "win32/event_guard.h"
#include "win32/scope_exit.h"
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
    // An exception must not unwind through the system's code that called the procedure.
    static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) noexcept {
        auto* self = window_object<Derived>(window, message, lparam);
        if (!self) return ::DefWindowProcW(window, message, wparam, lparam);
        try {
            window_base& base = *self;
            return base.route(window, message, wparam, lparam);
        } catch (...) {
            report_exception(window, std::current_exception());
            return 0;
        }
    }

    LRESULT route(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
        auto* self = static_cast<Derived*>(this);
        if (message == WM_NCCREATE) window_ = window;
        if (message == WM_DPICHANGED) {
            self->on_dpi_changed(HIWORD(wparam));
            const auto* suggested = reinterpret_cast<const RECT*>(lparam);
            ::SetWindowPos(window, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                           suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
            return 0;
        }
        // Forgotten even when the handler throws: the window is gone either way.
        const scope_exit forget([&] {
            if (message != WM_NCDESTROY) return;
            ::SetWindowLongPtrW(window, GWLP_USERDATA, 0);
            window_ = nullptr;
        });
        return self->handle_message(message, wparam, lparam);
    }

    HWND window_ = nullptr;
};

}  // namespace win32
