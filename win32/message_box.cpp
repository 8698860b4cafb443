/*
 * Shows message boxes that take their caption from one shared title, which is empty until it is
 * set and has no lock of its own.
 */
#include "message_box.h"

namespace win32 {
namespace {
std::wstring& title() {
    // Built at first use, so it exists even for a call made during static initialisation.
    static std::wstring value;
    return value;
}
}  // namespace

void set_application_title(std::wstring text) { title() = std::move(text); }
const std::wstring& application_title() { return title(); }

void show_information(HWND owner, const std::wstring& text) {
    ::MessageBoxW(owner, text.c_str(), title().c_str(), MB_OK | MB_ICONINFORMATION);
}

void show_error(HWND owner, const std::wstring& text) {
    ::MessageBoxW(owner, text.c_str(), title().c_str(), MB_OK | MB_ICONERROR);
}

bool ask_warning_yes_no(HWND owner, const std::wstring& text) {
    return ::MessageBoxW(owner, text.c_str(), title().c_str(), MB_YESNO | MB_ICONWARNING) == IDYES;
}

}  // namespace win32
