#include "temporary_folder.h"

#include <windows.h>

#include "buffer_call.h"

namespace win32 {

std::wstring temporary_folder() {
    const std::wstring path =
        text_from_buffer_call([](wchar_t* buffer, DWORD size) { return ::GetTempPathW(size, buffer); });
    if (path.empty()) return {};
    const std::wstring long_path = text_from_buffer_call(
        [&](wchar_t* buffer, DWORD size) { return ::GetLongPathNameW(path.c_str(), buffer, size); });
    return long_path.empty() ? path : long_path;
}

}  // namespace win32
