#pragma once
// Child controls of the programs' windows, made with their ids.
#include <windows.h>

#include "win32/win32_error.h"

namespace win32 {

// A child control of `parent` with the control id `id`; raises with `failure` (the text the user
// reads) when the system refuses to make it.
inline HWND create_child_control(HWND parent, const wchar_t* type, const wchar_t* text, DWORD style, int id,
                                 const wchar_t* failure, DWORD ex_style = 0) {
    HWND child =
        ::CreateWindowExW(ex_style, type, text, WS_CHILD | style, 0, 0, 0, 0, parent,
                          reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), ::GetModuleHandleW(nullptr), nullptr);
    if (!child) throw_last_error(failure);
    return child;
}

}  // namespace win32
