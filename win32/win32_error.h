#pragma once
// A failed Win32 call as an exception: the context, the system's own text and the code.
#include <windows.h>

#include <stdexcept>
#include <string>

namespace win32 {

class win32_error : public std::runtime_error {
public:
    win32_error(const std::wstring& context, DWORD code);
    DWORD code() const { return code_; }

private:
    DWORD code_;
};

// The system's own text for a Windows error or an HRESULT, without the trailing line break;
// empty when the system has none.
std::wstring system_text(DWORD code);

// The system's message for an error code: its own text, else "错误 " and the code.
std::wstring system_message(DWORD code);

[[noreturn]] void throw_last_error(const std::wstring& context);

}  // namespace win32
