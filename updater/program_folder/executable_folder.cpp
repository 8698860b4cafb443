#include "updater/program_folder/executable_folder.h"

#include <windows.h>

#include "win32/buffer_call.h"
#include "win32/win32_error.h"

namespace updater {

std::wstring own_program_path() {
    // A path cut short fills the buffer: then twice the room is asked for.
    const std::wstring path = win32::text_from_buffer_call([](wchar_t* buffer, DWORD size) {
        const DWORD length = ::GetModuleFileNameW(nullptr, buffer, size);
        return length < size ? length : size * 2;
    });
    if (path.empty()) win32::throw_last_error(L"Cannot find the program's own path.");
    return path;
}

std::wstring own_program_folder() {
    const std::wstring path = own_program_path();
    return path.substr(0, path.find_last_of(L"\\/") + 1);
}

}  // namespace updater
