#pragma once
// The programs' message boxes: modal, owned by the given window, captioned with the program's
// title.
#include <windows.h>

#include <string>

namespace win32 {

// Set once at program start ("Gravelin", "Kestrow").
void set_application_title(std::wstring title);
const std::wstring& application_title();

void show_information(HWND owner, const std::wstring& text);
void show_error(HWND owner, const std::wstring& text);
// A warning with Yes and No; true only when the answer is Yes (a box that fails to show is No).
bool ask_warning_yes_no(HWND owner, const std::wstring& text);

}  // namespace win32
