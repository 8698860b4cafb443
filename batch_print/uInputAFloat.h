#pragma once
// The copies dialog: asks for a number of copies, modally, and checks it before it closes.
#include <windows.h>

#include <string>
#include <string_view>

#include "win32/unique_handle.h"

class TfrmInputAFloat {
public:
    // FormCreate: created hidden, centred on the screen, owned by owner (disabled while it shows).
    TfrmInputAFloat(HWND owner, std::wstring_view prompt);
    TfrmInputAFloat(const TfrmInputAFloat&) = delete;
    TfrmInputAFloat& operator=(const TfrmInputAFloat&) = delete;
    ~TfrmInputAFloat();

    HWND handle() const { return window_; }
    void set_text(const std::wstring& text);
    std::wstring text() const;

    // Shows the dialog and handles messages until it closes; true when it was confirmed.
    bool ShowModal();

    // Events
    void cmdEnsureClick();
    void cmdCancelClick();

private:
    static LRESULT CALLBACK window_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
    static LRESULT CALLBACK edit_procedure(HWND, UINT, WPARAM, LPARAM, UINT_PTR, DWORD_PTR);
    LRESULT handle_message(UINT message, WPARAM wparam, LPARAM lparam);
    void create_controls(std::wstring_view prompt);
    void apply_dpi(UINT dpi);
    void end_modal();

    HWND owner_;
    HWND window_ = nullptr;
    HWND Label1 = nullptr;
    HWND EditFloat = nullptr;
    HWND Panel2 = nullptr;
    HWND cmdEnsure = nullptr;
    HWND cmdCancel = nullptr;
    win32::unique_hfont font_;
    UINT dpi_ = 96;
    bool iscancel = true;
    bool modal_ = false;
};

// Asks for a whole number with the prompt as caption and label, starting from value. When the
// user confirms, value gets the number and the result is true; otherwise value stays. The
// mask must be empty: the dialog has no edit masks.
bool ShowInputAFloat(HWND owner, std::wstring_view prompt, std::wstring_view mask, int& value);
