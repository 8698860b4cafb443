/*
 * Shows a small fixed window with one hint text and runs the update from a timer started when the
 * window is first shown. The run happens on the window's own thread and calls back into it for
 * hints, messages and closing, while its waits handle messages, so window events can arrive in the
 * middle of it. For that reason running_ blocks a second run and turns a close request into
 * close_pending_, which is acted on once the run has returned. Destroying the window ends the
 * message loop through WM_DESTROY.
 */
#include "uMain.h"

#include "system_update_ports.h"
#include "win32/event_guard.h"
#include "win32/message_box.h"
#include "win32/wide.h"
#include "win32/win32_error.h"
#include "win32/window_class.h"
#include "win32/window_text.h"

namespace {

// running_update_window.h describes the updater's window by class and caption, so treat both texts
// as something other updater processes may depend on.
constexpr wchar_t kClassName[] = L"TfrmMain";
constexpr wchar_t kCaption[] = L"Quillora Windows客户端更新";
constexpr int kClientWidth = 402;
constexpr int kClientHeight = 131;
// There is no sizing border or maximise box, so the layout made once in create_controls stays
// right. WS_VISIBLE is absent too: showing the window is left to the owner, and that starts the
// timer.
constexpr DWORD kStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;
constexpr DWORD kExStyle = WS_EX_APPWINDOW;  // on the task bar

UINT system_dpi() { return ::GetDpiForSystem(); }
// Layout sizes are for 96 dpi; at 144 dpi a width of 402 becomes 603, and 131 becomes 197 because
// MulDiv rounds to the nearest.
int scaled(int pixels, UINT dpi) { return ::MulDiv(pixels, static_cast<int>(dpi), 96); }

// Character height in pixels, as the layout gives it.
win32::unique_hfont tahoma(int pixels, UINT dpi) {
    // The minus sign asks for character height rather than cell height: 11 at 144 dpi gives -17.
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
        // A cut-off path returns the full buffer size, so only a smaller length proves that the
        // path is whole; otherwise the buffer grows from 260 to 520 and so on.
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        path.resize(path.size() * 2);
    }
    return path.substr(0, path.find_last_of(L"\\/") + 1);
}

}  // namespace

TfrmMain::TfrmMain(HINSTANCE instance) {
    win32::register_window_class(kClassName, &TfrmMain::window_procedure, ::LoadIconW(nullptr, IDI_APPLICATION));
    const UINT dpi = system_dpi();
    // Starts as the client area and is widened by the border and caption; left and top become
    // negative, hence the subtractions below.
    RECT frame{0, 0, scaled(kClientWidth, dpi), scaled(kClientHeight, dpi)};
    ::AdjustWindowRectEx(&frame, kStyle, FALSE, kExStyle);
    const int width = frame.right - frame.left;
    const int height = frame.bottom - frame.top;
    const int left = (::GetSystemMetrics(SM_CXSCREEN) - width) / 2;
    const int top = (::GetSystemMetrics(SM_CYSCREEN) - height) / 2;
    font_ = tahoma(11, dpi);
    hint_font_ = tahoma(15, dpi);
    // Passing this lets window_procedure find the object and set window_ during WM_NCCREATE, so
    // create_controls can use it right after this call.
    if (!::CreateWindowExW(kExStyle, kClassName, kCaption, kStyle, left, top, width, height, nullptr, nullptr, instance,
                           this))
        win32::throw_last_error(L"Cannot create the main window.");
    create_controls();
}

TfrmMain::~TfrmMain() {
    if (window_) ::DestroyWindow(window_);
}

void TfrmMain::create_controls() {
    const UINT dpi = system_dpi();
    // Drawn here: word-wrapped and centred vertically, which a plain static control cannot do.
    lblHint = ::CreateWindowExW(0, L"STATIC", win32::wide(updater::kPreparingText).c_str(),
                                WS_CHILD | WS_VISIBLE | SS_OWNERDRAW, scaled(32, dpi), scaled(16, dpi),
                                scaled(353, dpi), scaled(89, dpi), window_,
                                reinterpret_cast<HMENU>(static_cast<INT_PTR>(kLblHintId)),
                                reinterpret_cast<HINSTANCE>(::GetWindowLongPtrW(window_, GWLP_HINSTANCE)), nullptr);
    if (!lblHint) win32::throw_last_error(L"Cannot create the hint label.");
    ::SendMessageW(lblHint, WM_SETFONT, reinterpret_cast<WPARAM>(hint_font_.get()), FALSE);
}

LRESULT CALLBACK TfrmMain::window_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    auto* self = win32::window_object<TfrmMain>(window, message, lparam);
    // Some messages, such as WM_GETMINMAXINFO, come before WM_NCCREATE, when no object is known
    // yet.
    if (!self) return ::DefWindowProcW(window, message, wparam, lparam);
    if (message == WM_NCCREATE) self->window_ = window;
    // The last message of the window: the links are cut both ways, so the destructor does not
    // destroy it a second time. window_ is null from here on, so the default handling needs the
    // window parameter.
    if (message == WM_NCDESTROY) {
        ::SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        self->window_ = nullptr;
        self->lblHint = nullptr;
        return ::DefWindowProcW(window, message, wparam, lparam);
    }
    return self->handle_message(message, wparam, lparam);
}

LRESULT TfrmMain::handle_message(UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
    case WM_SHOWWINDOW:
        // Showing the window again after hiding it must not start another timer.
        if (wparam && !shown_) {
            shown_ = true;
            win32::guarded(window_, [this] { FormShow(); });
        }
        break;
    case WM_TIMER:
        if (wparam == kTimer1Id) {
            Timer1Timer();
            return 0;
        }
        break;
    case WM_DRAWITEM:
        if (wparam == kLblHintId) {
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

void TfrmMain::draw_hint(const DRAWITEMSTRUCT& item) const {
    const std::wstring text = win32::window_text(item.hwndItem);
    ::FillRect(item.hDC, &item.rcItem, ::GetSysColorBrush(COLOR_BTNFACE));
    win32::selected_object font(item.hDC, hint_font_.get());
    ::SetBkMode(item.hDC, TRANSPARENT);
    ::SetTextColor(item.hDC, ::GetSysColor(COLOR_BTNTEXT));
    constexpr UINT format = DT_WORDBREAK | DT_NOPREFIX | DT_LEFT;
    // DT_CALCRECT keeps the width and sets the bottom to fit the wrapped text, so it works on a
    // copy.
    RECT measured = item.rcItem;
    ::DrawTextW(item.hDC, text.c_str(), static_cast<int>(text.size()), &measured, format | DT_CALCRECT);
    RECT place = item.rcItem;
    const int free_height = (place.bottom - place.top) - (measured.bottom - measured.top);
    // With 89 pixels of room and 36 of text, 53 are free and the text starts 26 lower. Text that
    // is too tall starts at the top and is cut off below.
    if (free_height > 0) place.top += free_height / 2;
    ::DrawTextW(item.hDC, text.c_str(), static_cast<int>(text.size()), &place, format);
}

void TfrmMain::FormShow() {
    // WM_TIMER is delivered through the message queue, so it cannot come before the next line has
    // run.
    if (!::SetTimer(window_, kTimer1Id, kTimer1Interval, nullptr)) win32::throw_last_error(L"Cannot start the timer.");
    AppPath = own_folder();
}

void TfrmMain::Timer1Timer() {
    ::KillTimer(window_, kTimer1Id);  // the run happens once
    // KillTimer does not take back a WM_TIMER already queued, and the run's waits could deliver
    // it.
    if (running_) return;
    running_ = true;
    win32::guarded(window_, [this] {
        updater::SystemUpdatePorts system;
        updater::run_update(win32::u16(AppPath), {system, system, system, system, *this, system});
    });
    running_ = false;
    // Destroying the window waits until here because the run uses window_ and lblHint up to its
    // end.
    if (close_pending_) ::DestroyWindow(window_);
}

void TfrmMain::request_close() {
    if (running_)
        close_pending_ = true;
    else
        ::DestroyWindow(window_);
}

// The run keeps the thread busy, so the label is repainted at once instead of at the next turn of
// the message loop.
void TfrmMain::show_hint(std::u16string_view text) {
    ::SetWindowTextW(lblHint, win32::wide(text).c_str());
    ::UpdateWindow(lblHint);
}

void TfrmMain::show_message(std::u16string_view text) { win32::show_information(window_, win32::wide(text)); }

// When the run calls this, running_ is set, so the request is kept and the run can still finish
// its remaining steps.
void TfrmMain::close() { request_close(); }
