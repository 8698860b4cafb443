#include "updater/ui/update_window.h"

#include "updater/outside_names.h"
#include "updater/program_folder/executable_folder.h"
#include "updater/run/core/update_run.h"
#include "updater/run/windows_ports.h"
#include "win32/child_control.h"
#include "win32/dpi_scaling.h"
#include "win32/event_guard.h"
#include "win32/message_box.h"
#include "win32/newer_functions.h"
#include "win32/wide.h"
#include "win32/win32_error.h"
#include "win32/window_text.h"

namespace updater::ui {
namespace {

constexpr DWORD kStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;
constexpr DWORD kExStyle = WS_EX_APPWINDOW;  // on the task bar
constexpr RECT kHintPlace{32, 16, 32 + 353, 16 + 89};

using win32::scale;

// Character height in design pixels, as the layout gives it.
win32::unique_hfont tahoma(int pixels, UINT dpi) { return win32::create_font(L"Tahoma", pixels, dpi); }

}  // namespace

UpdateWindow::UpdateWindow() {
    create(kExStyle, win32::wide(kWindowClassName).c_str(), win32::wide(kWindowCaption).c_str(), kStyle, nullptr,
           win32::program_class_icon());
    create_hint_label();
    const UINT dpi = win32::window_dpi(handle());
    apply_dpi(dpi);
    // Centred on the screen.
    const RECT frame = win32::outer_rect_for_client({0, 0, scale(kClientWidth, dpi), scale(kClientHeight, dpi)}, kStyle,
                                                    kExStyle, dpi);
    const int width = frame.right - frame.left;
    const int height = frame.bottom - frame.top;
    ::SetWindowPos(handle(), nullptr, (::GetSystemMetrics(SM_CXSCREEN) - width) / 2,
                   (::GetSystemMetrics(SM_CYSCREEN) - height) / 2, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

UpdateWindow::~UpdateWindow() { destroy(); }

void UpdateWindow::create_hint_label() {
    // Drawn here: word-wrapped and centred vertically, which a plain static control cannot do.
    hint_label_ = win32::create_child_control(handle(), L"STATIC", win32::wide(kPreparingText).c_str(),
                                              WS_VISIBLE | SS_OWNERDRAW, kHintLabelId, L"无法创建提示标签。");
}

// Icons, fonts and the label's place for the DPI of the window's monitor.
void UpdateWindow::apply_dpi(UINT dpi) {
    icons_.apply(handle(), dpi);
    auto font = tahoma(11, dpi);
    auto hint_font = tahoma(15, dpi);
    ::SendMessageW(hint_label_, WM_SETFONT, reinterpret_cast<WPARAM>(hint_font.get()), FALSE);
    font_ = std::move(font);
    hint_font_ = std::move(hint_font);
    ::SetWindowPos(hint_label_, nullptr, scale(kHintPlace.left, dpi), scale(kHintPlace.top, dpi),
                   scale(kHintPlace.right - kHintPlace.left, dpi), scale(kHintPlace.bottom - kHintPlace.top, dpi),
                   SWP_NOZORDER | SWP_NOACTIVATE);
    ::InvalidateRect(hint_label_, nullptr, TRUE);
}

void UpdateWindow::on_dpi_changed(UINT dpi) { apply_dpi(dpi); }

LRESULT UpdateWindow::handle_message(UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
        case WM_SHOWWINDOW:
            if (wparam && !shown_) {
                shown_ = true;
                // Without its timer the update never runs: after the report, the window closes.
                try {
                    on_shown();
                } catch (...) {
                    win32::report_exception(handle(), std::current_exception());
                    ::PostMessageW(handle(), WM_CLOSE, 0, 0);
                }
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
        case WM_GETFONT: return reinterpret_cast<LRESULT>(font_.get());
        case WM_CLOSE: request_close(); return 0;
        case WM_DESTROY: ::PostQuitMessage(0); return 0;
        case WM_NCDESTROY: hint_label_ = nullptr; break;
    }
    return default_procedure(message, wparam, lparam);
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
    if (!::SetTimer(handle(), kUpdateTimerId, kUpdateTimerIntervalMs, nullptr))
        win32::throw_last_error(L"Cannot start the timer.");
    program_folder_ = own_program_folder();
}

void UpdateWindow::on_update_timer() {
    ::KillTimer(handle(), kUpdateTimerId);  // the run happens once
    if (running_) return;
    running_ = true;
    // Reported here rather than at the window's barrier: the run has ended either way, and a
    // close request kept during it is carried out after the report.
    try {
        WindowsPorts ports(program_folder_);
        run_update(win32::u16(program_folder_), ports.with_view(*this));
    } catch (...) {
        win32::report_exception(handle(), std::current_exception());
    }
    running_ = false;
    // Every way out of the run closes the window, an error that reached the report included.
    if (handle()) ::DestroyWindow(handle());
}

void UpdateWindow::request_close() {
    // During the run the request waits for the run's end, which closes the window.
    if (!running_ && handle()) ::DestroyWindow(handle());
}

void UpdateWindow::show_hint(std::u16string_view text) {
    ::SetWindowTextW(hint_label_, win32::wide(text).c_str());
    ::UpdateWindow(hint_label_);
}

void UpdateWindow::show_message(std::u16string_view text) { win32::show_information(handle(), win32::wide(text)); }

void UpdateWindow::close() { request_close(); }

}  // namespace updater::ui
