#pragma once
// The text of a window of this process (a caption, a label, an edit field).
#include <windows.h>

#include <string>

namespace win32 {

inline std::wstring window_text(HWND window) {
    std::wstring text(static_cast<size_t>(::GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<size_t>(::GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

}  // namespace win32
