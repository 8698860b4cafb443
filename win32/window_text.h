#pragma once
// The text of a window of this process (a caption, a label, an edit field), and its size.
#include <windows.h>

#include <string>

#include "win32/unique_handle.h"

namespace win32 {

inline std::wstring window_text(HWND window) {
    std::wstring text(static_cast<size_t>(::GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<size_t>(::GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

// The size of the control's text, one line, in the given font.
inline SIZE text_size(HWND control, HFONT font) {
    const std::wstring text = window_text(control);
    window_dc dc(control);
    selected_object selected(dc.get(), font);
    SIZE size{};
    ::GetTextExtentPoint32W(dc.get(), text.c_str(), static_cast<int>(text.size()), &size);
    return size;
}

}  // namespace win32
