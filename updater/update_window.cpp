#include "update_window.h"

#include "leftover_removal.h"
#include "system_update_ports.h"
#include "win32/event_guard.h"
#include "win32/message_box.h"
#include "win32/wide.h"
#include "win32/win32_error.h"
#include "win32/window_class.h"
#include "win32/window_text.h"

namespace updater::ui {
namespace {

const std::wstring kClassName = win32::wide(kWindowClassName);
constexpr DWORD kStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;
constexpr DWORD kExStyle = WS_EX_APPWINDOW;  // on the task bar

UINT system_dpi() { return ::GetDpiForSystem(); }
int scaled(int pixels, UINT dpi) { return ::MulDiv(pixels, static_cast<int>(dpi), 96); }

// Character height in pixels, as the layout gives it.
win32::unique_hfont tahoma(int pixels, UINT dpi) {
    win32::unique_hfont font(::CreateFontW(-scaled(pixels, dpi), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE,
                                           DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                                           DEFAULT_PITCH | FF_DONTCARE, L"Tahoma"));
    if (!font) win32::throw_last_error(L"Cannot create the font.");
    return font;
}

// The folder of this program's executable, with its trailing separator.
std::wstring own_folder() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) win32::throw_last_error(L"Cannot find the program's own path.");
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        path.resize(path.size() * 2);
    }
    return path.substr(0, path.find_last_of(L"\\/") + 1);
}

}  // namespace

UpdateWindow::UpdateWindow(HINSTANCE instance) {
    win32::register_window_class(kClassName.c_str(), &UpdateWindow::window_procedure, ::LoadIconW(nullptr, IDI_APPLICATION));
    const UINT dpi = system_dpi();
    RECT frame{0, 0, scaled(kClientWidth, dpi), scaled(kClientHeight, dpi)};
    ::AdjustWindowRectEx(&frame, kStyle, FALSE, kExStyle);
    const int width = frame.right - frame.left;
    const int height = frame.bottom - frame.top;
    const int left = (::GetSystemMetrics(SM_CXSCREEN) - width) / 2;
    const int top = (::GetSystemMetrics(SM_CYSCREEN) - height) / 2;
    font_ = tahoma(11, dpi);
    hint_font_ = tahoma(15, dpi);
    if (!::CreateWindowExW(kExStyle, kClassName.c_str(), win32::wide(kWindowCaption).c_str(), kStyle, left, top, width, height, nullptr, nullptr, instance,
                           this))
        win32::throw_last_error(L"Cannot create the main window.");
    create_controls();
}

UpdateWindow::~UpdateWindow() {
    if (window_) ::DestroyWindow(window_);
}

void UpdateWindow::create_controls() {
    const UINT dpi = system_dpi();
    // Drawn here: word-wrapped and centred vertically, which a plain static control cannot do.
    hint_label_ = ::CreateWindowExW(0, L"STATIC", win32::wide(kPreparingText).c_str(),
                                WS_CHILD | WS_VISIBLE | SS_OWNERDRAW, scaled(32, dpi), scaled(16, dpi),
                                scaled(353, dpi), scaled(89, dpi), window_,
                                reinterpret_cast<HMENU>(static_cast<INT_PTR>(kHintLabelId)),
                                reinterpret_cast<HINSTANCE>(::GetWindowLongPtrW(window_, GWLP_HINSTANCE)), nullptr);
    if (!hint_label_) win32::throw_last_error(L"Cannot create the hint label.");
    ::SendMessageW(hint_label_, WM_SETFONT, reinterpret_cast<WPARAM>(hint_font_.get()), FALSE);
}

LRESULT CALLBACK UpdateWindow::window_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    auto* self = win32::window_object<UpdateWindow>(window, message, lparam);
    if (!self) return ::DefWindowProcW(window, message, wparam, lparam);
    if (message == WM_NCCREATE) self->window_ = window;
    if (message == WM_NCDESTROY) {
        ::SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        self->window_ = nullptr;
        self->hint_label_ = nullptr;
        return ::DefWindowProcW(window, message, wparam, lparam);
    }
    return self->handle_message(message, wparam, lparam);
}

LRESULT UpdateWindow::handle_message(UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
    case WM_SHOWWINDOW:
        if (wparam && !shown_) {
            shown_ = true;
            win32::guarded(window_, [this] { on_shown(); });
        }
        break;
    case WM_TIMER:
        if (wparam == kUpdateTimerId) {
            on_update_timer();
            return 0;
        }
        break;
    case WM_DRAWITEM:
        if (wparam == kHintLabelId) {
            draw_hint(*reinterpret_cast<const DRAWITEMSTRUCT*>(lparam));
            return TRUE;
        }
        break;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(font_.get());
    case WM_CLOSE:
        request_close();
        return 0;
    case WM_DESTROY:
        ::PostQuitMessage(0);
        return 0;
    }
    return ::DefWindowProcW(window_, message, wparam, lparam);
}

void UpdateWindow::draw_hint(const DRAWITEMSTRUCT& item) const {
    const std::wstring text = win32::window_text(item.hwndItem);
    ::FillRect(item.hDC, &item.rcItem, ::GetSysColorBrush(COLOR_BTNFACE));
    win32::selected_object font(item.hDC, hint_font_.get());
    ::SetBkMode(item.hDC, TRANSPARENT);
    ::SetTextColor(item.hDC, ::GetSysColor(COLOR_BTNTEXT));
    constexpr UINT format = DT_WORDBREAK | DT_NOPREFIX | DT_LEFT;
    RECT measured = item.rcItem;
    ::DrawTextW(item.hDC, text.c_str(), static_cast<int>(text.size()), &measured, format | DT_CALCRECT);
    RECT place = item.rcItem;
    const int free_height = (place.bottom - place.top) - (measured.bottom - measured.top);
    if (free_height > 0) place.top += free_height / 2;
    ::DrawTextW(item.hDC, text.c_str(), static_cast<int>(text.size()), &place, format);
}

void UpdateWindow::on_shown() {
    if (!::SetTimer(window_, kUpdateTimerId, kUpdateTimerIntervalMs, nullptr)) win32::throw_last_error(L"Cannot start the timer.");
    program_folder_ = own_folder();
    remove_update_leftovers(program_folder_);
}

void UpdateWindow::on_update_timer() {
    ::KillTimer(window_, kUpdateTimerId);  // the run happens once
    if (running_) return;
    running_ = true;
    win32::guarded(window_, [this] {
        SystemUpdatePorts system;
        run_update(win32::u16(program_folder_), {system, system, system, system, *this, system, system});
    });
    running_ = false;
    if (close_pending_) ::DestroyWindow(window_);
}

void UpdateWindow::request_close() {
    if (running_)
        close_pending_ = true;
    else
        ::DestroyWindow(window_);
}

void UpdateWindow::show_hint(std::u16string_view text) {
    ::SetWindowTextW(hint_label_, win32::wide(text).c_str());
    ::UpdateWindow(hint_label_);
}

void UpdateWindow::show_message(std::u16string_view text) { win32::show_information(window_, win32::wide(text)); }

void UpdateWindow::close() { request_close(); }

}  // namespace updater::ui
