/*
 * Asks the system for its temporary path and, unless that is empty, passes it through long_path.
 */
#include "temporary_folder.h"

#include <windows.h>

#include "buffer_call.h"
#include "long_path.h"

namespace win32 {

std::wstring temporary_folder() {
    const std::wstring path =
        text_from_buffer_call([](wchar_t* buffer, DWORD size) { return ::GetTempPathW(size, buffer); });
    if (path.empty()) return {};
    return long_path(path);
}

}  // namespace win32
