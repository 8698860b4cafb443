/*
 * Finds the running executable's path with a growing buffer and cuts it after the last separator
 * for the folder.
 */
#include "own_program.h"

#include <windows.h>

#include "win32/win32_error.h"

namespace updater {

std::wstring own_program_path() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) win32::throw_last_error(L"Cannot find the program's own path.");
        // A length equal to the buffer size means truncation: 260 characters grow to 520.
        if (length < path.size()) return path.substr(0, length);
        path.resize(path.size() * 2);
    }
}

std::wstring own_program_folder() {
    const std::wstring path = own_program_path();
    return path.substr(0, path.find_last_of(L"\\/") + 1);
}

}  // namespace updater
