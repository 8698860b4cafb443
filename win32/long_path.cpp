/*
 * Expands a path through GetLongPathNameW, with text_from_buffer_call supplying the buffer; an
 * empty result returns the input unchanged.
 */
#include "long_path.h"

#include <windows.h>

#include "buffer_call.h"

namespace win32 {

std::wstring long_path(const std::wstring& path) {
    const std::wstring long_form = text_from_buffer_call(
        [&](wchar_t* buffer, DWORD size) { return ::GetLongPathNameW(path.c_str(), buffer, size); });
    return long_form.empty() ? path : long_form;
}

}  // namespace win32
