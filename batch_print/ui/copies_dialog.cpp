#include "batch_print/ui/copies_dialog.h"

#include <commctrl.h>

#include <stdexcept>

#include "batch_print/list/core/integer_text.h"
#include "batch_print/outside_names.h"
#include "batch_print/ui/bevel_panel.h"
#include "batch_print/ui/core/copies_rules.h"
#include "batch_print/ui/dpi_layout.h"
#include "win32/child_control.h"
#include "win32/message_box.h"
#include "win32/wide.h"
#include "win32/win32_error.h"
#include "win32/window_class.h"
#include "win32/window_text.h"

namespace batch_print::ui {
namespace {

constexpr DWORD kStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
constexpr DWORD kExStyle = WS_EX_DLGMODALFRAME | WS_EX_WINDOWEDGE | WS_EX_CONTROLPARENT;
constexpr UINT_PTR kEditSubclassId = 1;

// Design sizes, at 96 dpi.
constexpr int kClientWidth = 472;
constexpr int kClientHeight = 124;
constexpr int kButtonPanelHeight = 41;

HWND create_child(HWND parent, const wchar_t* type, const wchar_t* text, DWORD style, int id, DWORD ex_style = 0) {
    return win32::create_child_control(parent, type, text, WS_VISIBLE | style, id, L"无法创建份数对话框的控件。",
                                       ex_style);
}

// Takes design sizes and scales them itself, so pixel values that were measured must not go
// through it.
void place(HWND control, int left, int top, int width, int height, UINT dpi) {
    ::SetWindowPos(control, nullptr, scale(left, dpi), scale(top, dpi), scale(width, dpi), scale(height, dpi),
                   SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace

CopiesDialog::CopiesDialog(HWND owner, std::wstring_view prompt) : owner_(owner) {
    // A string_view need not end in a null character, which the window functions require, hence
    // the copy.
    const std::wstring caption(prompt);
    create(kExStyle, kCopiesDialogClass, caption.c_str(), kStyle, owner);
    create_controls(prompt);
    cancelled_ = true;

    // Needs the controls to exist, and sets dpi_, which the outer size below is computed from.
    apply_dpi(window_dpi(handle()));
    const SIZE outer = outer_size_for_client(kClientWidth, kClientHeight, kStyle, kExStyle, dpi_);
    const HMONITOR monitor = ::MonitorFromWindow(owner ? owner : handle(), MONITOR_DEFAULTTOPRIMARY);
    const POINT corner = centred_on(monitor, outer);
    ::SetWindowPos(handle(), nullptr, corner.x, corner.y, outer.cx, outer.cy, SWP_NOZORDER | SWP_NOACTIVATE);
}

CopiesDialog::~CopiesDialog() { destroy(); }

void CopiesDialog::create_controls(std::wstring_view prompt) {
    const std::wstring label(prompt);
    prompt_label_ = create_child(handle(), L"STATIC", label.c_str(), SS_LEFT, ids::copies_prompt_label);
    count_edit_ =
        create_child(handle(), L"EDIT", L"", ES_LEFT | ES_AUTOHSCROLL | WS_TABSTOP, ids::copies_edit, WS_EX_CLIENTEDGE);
    if (!::SetWindowSubclass(count_edit_, edit_procedure, kEditSubclassId, reinterpret_cast<DWORD_PTR>(this)))
        throw std::runtime_error("无法为份数输入框安装按键过滤。");
    // WS_EX_CONTROLPARENT lets the Tab key go into the panel; without it IsDialogMessageW would
    // not reach the two buttons, which are the panel's children and not the dialog's.
    button_panel_ = create_bevel_panel(handle(), ids::copies_button_panel, Bevel::Lowered, Bevel::None);
    ::SetWindowLongPtrW(button_panel_, GWL_EXSTYLE,
                        ::GetWindowLongPtrW(button_panel_, GWL_EXSTYLE) | WS_EX_CONTROLPARENT);
    confirm_button_ =
        create_child(button_panel_, L"BUTTON", kConfirmText, BS_DEFPUSHBUTTON | WS_TABSTOP, ids::confirm_button);
    cancel_button_ =
        create_child(button_panel_, L"BUTTON", kCancelText, BS_PUSHBUTTON | WS_TABSTOP, ids::cancel_button);
}

void CopiesDialog::apply_dpi(UINT dpi) {
    dpi_ = dpi;
    font_ = create_font(L"宋体", 12, dpi);
    for (HWND control : {prompt_label_, count_edit_, confirm_button_, cancel_button_})
        ::SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font_.get()), TRUE);

    // The label takes the measured size of its text, so the new font must exist by now. The
    // controls below use fixed design sizes: at 192 dpi the field's 16, 40, 449, 20 become 32, 80,
    // 898, 40.
    const SIZE label = win32::text_size(prompt_label_, font_.get());
    ::SetWindowPos(prompt_label_, nullptr, scale(16, dpi), scale(16, dpi), label.cx, label.cy,
                   SWP_NOZORDER | SWP_NOACTIVATE);
    place(count_edit_, 16, 40, 449, 20, dpi);
    place(button_panel_, 0, kClientHeight - kButtonPanelHeight, kClientWidth, kButtonPanelHeight, dpi);
    place(confirm_button_, 128, 9, 72, 22, dpi);
    place(cancel_button_, 240, 9, 72, 22, dpi);
}

void CopiesDialog::set_text(const std::wstring& text) { ::SetWindowTextW(count_edit_, text.c_str()); }

std::wstring CopiesDialog::text() const { return win32::window_text(count_edit_); }

bool CopiesDialog::show_modal() {
    // EnableWindow returns nonzero when the window was already disabled. Such an owner is not
    // enabled at the end, as someone else disabled it.
    const bool owner_was_enabled = owner_ && !::EnableWindow(owner_, FALSE);
    ::ShowWindow(handle(), SW_SHOWNORMAL);
    ::SetFocus(count_edit_);
    ::SendMessageW(count_edit_, EM_SETSEL, 0, -1);

    modal_ = true;
    MSG message;
    while (modal_) {
        // Takes the messages of all windows of this thread, so the owner's timers and posted
        // messages are still handled while the dialog is open, and its state may have changed on
        // return.
        const BOOL got = ::GetMessageW(&message, nullptr, 0, 0);
        if (got <= 0) {
            // The program is ending: let the outer loop see the quit request too.
            if (got == 0) ::PostQuitMessage(static_cast<int>(message.wParam));
            break;
        }
        if (!::IsDialogMessageW(handle(), &message)) {
            ::TranslateMessage(&message);
            ::DispatchMessageW(&message);
        }
    }

    // The owner comes back before the dialog goes, so the focus returns to it.
    if (owner_was_enabled) ::EnableWindow(owner_, TRUE);
    if (owner_) ::SetActiveWindow(owner_);
    ::ShowWindow(handle(), SW_HIDE);
    // Only on_confirm clears cancelled_, so Escape, the close box and a quit request all give
    // false. ask_copies makes a new dialog for each question, so the flag starts out true.
    return !cancelled_;
}

void CopiesDialog::end_modal() { modal_ = false; }

void CopiesDialog::on_confirm() {
    auto field = win32::u16(text());
    const bool was_empty = field.empty();
    const auto check = check_copies_field(field);
    // The check gets the field as a variable it can change; for an empty field the result is
    // shown, so the text read later is the one that was checked.
    if (was_empty) set_text(win32::wide(field));
    if (!check.accepted) {
        win32::show_information(handle(), win32::wide(check.message));
        // The dialog stays open with the text in place, so the user can correct it.
        return;
    }
    cancelled_ = false;
    end_modal();
}

void CopiesDialog::on_cancel() { end_modal(); }

LRESULT CopiesDialog::handle_message(UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
        case WM_COMMAND:
            // Enter and Escape arrive here as the ids of the two buttons.
            if (HIWORD(wparam) == BN_CLICKED) {
                if (LOWORD(wparam) == ids::confirm_button) on_confirm();
                if (LOWORD(wparam) == ids::cancel_button) on_cancel();
            }
            // Other notifications, such as the field's change messages, have a nonzero code and
            // end here unused.
            return 0;
        // IsDialogMessageW asks this on Enter to learn which button to press.
        case DM_GETDEFID: return MAKELRESULT(ids::confirm_button, DC_HASDEFID);
        case WM_CTLCOLORSTATIC:
            ::SetBkMode(reinterpret_cast<HDC>(wparam), TRANSPARENT);
            // A system brush, which nobody has to delete.
            return reinterpret_cast<LRESULT>(::GetSysColorBrush(COLOR_BTNFACE));
        case WM_CLOSE:
            // The close box cancels.
            on_cancel();
            // Not passed on, because the default handling would destroy the window.
            return 0;
        // If the window is destroyed from elsewhere, the loop must still end.
        case WM_NCDESTROY: modal_ = false; break;
    }
    return default_procedure(message, wparam, lparam);
}

// Typed characters other than backspace and digits never reach the field.
LRESULT CALLBACK CopiesDialog::edit_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR,
                                              DWORD_PTR) {
    // Text pasted from the field's context menu does not come as WM_CHAR, so on_confirm has to
    // check the field all the same.
    if (message == WM_CHAR && !copies_key_allowed(static_cast<char16_t>(wparam))) return 0;
    if (message == WM_NCDESTROY) ::RemoveWindowSubclass(window, edit_procedure, kEditSubclassId);
    return ::DefSubclassProc(window, message, wparam, lparam);
}

// With value 1 the field opens with "1" selected; typing 3 replaces it, and confirming sets value
// to 3.
bool ask_copies(HWND owner, std::wstring_view prompt, int& value) {
    CopiesDialog dialog(owner, prompt);
    dialog.set_text(std::to_wstring(value));
    if (!dialog.show_modal()) return false;
    value = to_int32(win32::u16(dialog.text()));
    return true;
}

}  // namespace batch_print::ui
