#include "updater/lock/other_updater_window.h"

#include "updater/lock/core/update_lock_name.h"
#include "updater/lock/program_folder_key.h"
#include "updater/outside_names.h"
#include "win32/wide.h"

namespace updater {
namespace {

std::wstring class_name(HWND window) {
    wchar_t name[64] = {};
    return std::wstring(name, static_cast<size_t>(::GetClassNameW(window, name, 64)));
}

// Another process's caption is read from the window manager, without a message to it.
std::wstring caption(HWND window) {
    wchar_t text[128] = {};
    return std::wstring(text, static_cast<size_t>(::GetWindowTextW(window, text, 128)));
}

std::wstring image_folder(DWORD process_id) {
    const win32::unique_handle process(::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, process_id));
    if (!process) return {};
    std::wstring image(32768, L'\0');
    DWORD length = static_cast<DWORD>(image.size());
    if (!::QueryFullProcessImageNameW(process.get(), 0, image.data(), &length)) return {};
    image.resize(length);
    return image.substr(0, image.find_last_of(L"\\/") + 1);
}

struct Search {
    std::u16string folder_key;
    HWND found = nullptr;
};

bool is_other_updater(HWND window, const Search& search) {
    DWORD owner = 0;
    ::GetWindowThreadProcessId(window, &owner);
    if (owner == ::GetCurrentProcessId() || class_name(window) != win32::wide(kWindowClassName) ||
        caption(window) != win32::wide(kWindowCaption))
        return false;
    const std::wstring folder = image_folder(owner);
    return !folder.empty() && program_folder_key(folder) == search.folder_key;
}

BOOL CALLBACK check_window(HWND window, LPARAM param) noexcept {
    auto& search = *reinterpret_cast<Search*>(param);
    try {
        if (!is_other_updater(window, search)) return TRUE;
        search.found = window;
        return FALSE;
    } catch (...) {
        // A window that cannot be looked at (no memory, its process gone meanwhile) is not taken
        // for the other updater's; the search goes on, as EnumWindows cannot carry an exception.
        return TRUE;
    }
}

// Manual reset: once set, every later updater sees it.
win32::unique_handle window_shown_event(const std::wstring& program_folder) {
    const std::wstring name = win32::wide(window_shown_event_name(program_folder_key(program_folder)));
    return win32::unique_handle(::CreateEventW(nullptr, TRUE, FALSE, name.c_str()));
}

}  // namespace

HWND other_updater_window(const std::wstring& program_folder) {
    Search search{program_folder_key(program_folder)};
    ::EnumWindows(check_window, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

win32::unique_handle announce_update_window(const std::wstring& program_folder) {
    auto shown = window_shown_event(program_folder);
    if (shown) ::SetEvent(shown.get());
    return shown;
}

bool bring_other_updater_forward(const std::wstring& program_folder, DWORD wait_ms) {
    HWND window = other_updater_window(program_folder);
    if (!window) {
        // Without the event (no such object could be made) the one look above is all there is.
        if (const auto shown = window_shown_event(program_folder)) ::WaitForSingleObject(shown.get(), wait_ms);
        window = other_updater_window(program_folder);
    }
    if (!window) return false;
    // Asynchronous: a busy updater does not hold this process up.
    if (::IsIconic(window)) ::ShowWindowAsync(window, SW_RESTORE);
    // Started by the user, this process may hand the foreground on; its message box, when it
    // shows one, is what waits for the user.
    ::SetForegroundWindow(::GetLastActivePopup(window));
    return true;
}

}  // namespace updater
