// For tools/demo.sh: presses Gravelin's print button as a user would, answers the confirmation
// with Yes and any later message box (the picture message) with OK, and makes the file given as
// its argument when the run shows progress, then waits until the script has taken its screenshot
// and removed the file (a console's output through Wine arrives only at the end).
#include <windows.h>

#include <string>

#include "batch_print/outside_names.h"
#include "remote_list_view.h"

namespace {

namespace ids = batch_print::ids;

std::wstring text_of(HWND window) {
    wchar_t text[256] = {};
    ::SendMessageTimeoutW(window, WM_GETTEXT, 256, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 2000, nullptr);
    return text;
}

// Stops at the first visible dialog window (a message box); stdcall, as the system calls it.
BOOL CALLBACK find_visible_dialog(HWND window, LPARAM found) {
    wchar_t type[16] = {};
    ::GetClassNameW(window, type, 16);
    if (std::wstring(type) != L"#32770" || !::IsWindowVisible(window)) return TRUE;
    *reinterpret_cast<HWND*>(found) = window;
    return FALSE;
}

// A message box of Gravelin's thread, pressed with the button.
bool answer_message_box(DWORD thread, int button) {
    HWND box = nullptr;
    ::EnumThreadWindows(thread, find_visible_dialog, reinterpret_cast<LPARAM>(&box));
    if (!box) return false;
    HWND pressed = ::GetDlgItem(box, button);
    if (!pressed) pressed = ::GetDlgItem(box, IDOK);
    ::PostMessageW(box, WM_COMMAND, MAKEWPARAM(::GetDlgCtrlID(pressed), BN_CLICKED), reinterpret_cast<LPARAM>(pressed));
    return true;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 2) return 2;
    const std::wstring signal_file = argv[1];
    HWND main = nullptr;
    for (int i = 0; i < 300 && !main; ++i, ::Sleep(100))
        main = ::FindWindowW(batch_print::ui::kMainWindowClass, nullptr);
    if (!main) return 1;
    const DWORD thread = ::GetWindowThreadProcessId(main, nullptr);
    HWND button = test_support::find_control(main, ids::print_button);
    HWND progress = test_support::find_control(main, ids::progress_text);
    if (!button || !progress) return 1;

    ::PostMessageW(main, WM_COMMAND, MAKEWPARAM(ids::print_button, BN_CLICKED), reinterpret_cast<LPARAM>(button));
    bool confirmed = false;
    for (int i = 0; i < 100 && !confirmed; ++i, ::Sleep(100)) confirmed = answer_message_box(thread, IDYES);
    if (!confirmed) return 1;

    bool said_running = false;
    for (int i = 0; i < 3000; ++i, ::Sleep(100)) {
        answer_message_box(thread, IDOK);
        const bool running = text_of(button) == batch_print::ui::kStopPrintButtonText;
        if (running && !said_running && text_of(progress).rfind(L"正在打印", 0) == 0) {
            said_running = true;
            // The script takes its screenshot now; the run goes on meanwhile.
            HANDLE file = ::CreateFileW(signal_file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
            if (file != INVALID_HANDLE_VALUE) ::CloseHandle(file);
            for (int wait = 0; wait < 300 && ::GetFileAttributesW(signal_file.c_str()) != INVALID_FILE_ATTRIBUTES;
                 ++wait)
                ::Sleep(100);
        }
        if (!running && text_of(progress).rfind(L"完成", 0) == 0) {
            return 0;
        }
    }
    return 1;
}
