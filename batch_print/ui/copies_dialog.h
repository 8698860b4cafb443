#pragma once
// The copies dialog: asks for a number of copies, modally, and checks it before it closes.
#include <windows.h>

#include <string>
#include <string_view>

#include "win32/unique_handle.h"
#include "win32/window_base.h"

namespace batch_print::ui {

class CopiesDialog : public win32::window_base<CopiesDialog> {
public:
    // Created hidden, centred on the screen, owned by owner (disabled while it shows).
    CopiesDialog(HWND owner, std::wstring_view prompt);
    CopiesDialog(const CopiesDialog&) = delete;
    CopiesDialog& operator=(const CopiesDialog&) = delete;
    ~CopiesDialog();

    void set_text(const std::wstring& text);
    std::wstring text() const;

    // Shows the dialog and handles messages until it closes; true when it was confirmed.
    bool show_modal();

    // Events
    void on_confirm();
    void on_cancel();

private:
    friend window_base;
    static LRESULT CALLBACK edit_procedure(HWND, UINT, WPARAM, LPARAM, UINT_PTR, DWORD_PTR);
    LRESULT handle_message(UINT message, WPARAM wparam, LPARAM lparam);
    void create_controls(std::wstring_view prompt);
    void on_dpi_changed(UINT dpi) { apply_dpi(dpi); }
    void apply_dpi(UINT dpi);
    void end_modal();

    HWND owner_;
    HWND prompt_label_ = nullptr;
    HWND count_edit_ = nullptr;
    HWND button_panel_ = nullptr;
    HWND confirm_button_ = nullptr;
    HWND cancel_button_ = nullptr;
    win32::unique_hfont font_;
    UINT dpi_ = 96;
    bool cancelled_ = true;
    bool modal_ = false;
};

// Asks for a whole number with the prompt as caption and label, starting from value. When the
// user confirms, value gets the number and the result is true; otherwise value stays.
bool ask_copies(HWND owner, std::wstring_view prompt, int& value);

}  // namespace batch_print::ui
