#pragma once
// Win32 calls that fill a caller's text buffer and, when it is too small, return the size they
// need (counting the terminating zero): called again with a larger buffer until the text fits.
#include <windows.h>

#include <string>

namespace win32 {

// `call(buffer, size)` returns the length written (without the zero), the size needed when
// `size` was too small, or 0 on failure. Returns the text, or empty on failure.
template <typename Call>
std::wstring text_from_buffer_call(Call&& call) {
    std::wstring text(MAX_PATH, L'\0');
    for (int attempt = 0; attempt < 8; ++attempt) {
        const DWORD result = call(text.data(), static_cast<DWORD>(text.size()));
        if (result == 0) return {};
        if (result < text.size()) {
            text.resize(result);
            return text;
        }
        text.resize(result);  // the size needed, with room for the zero
    }
    return {};
}

}  // namespace win32
