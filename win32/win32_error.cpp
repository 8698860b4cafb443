#include "win32_error.h"

#include "scope_exit.h"
#include "wide.h"

namespace win32 {

std::wstring system_message(DWORD code) {
    wchar_t* buffer = nullptr;
    const DWORD length =
        ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                         nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    const scope_exit free_buffer([buffer] { ::LocalFree(buffer); });
    std::wstring message = length ? std::wstring(buffer, length) : L"错误 " + std::to_wstring(code);
    while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r' || message.back() == L' '))
        message.pop_back();
    return message;
}

win32_error::win32_error(const std::wstring& context, DWORD code)
    : std::runtime_error(to_utf8(context + L" " + system_message(code))), code_(code) {}

void throw_last_error(const std::wstring& context) {
    // Read before anything else runs: building the text may change the thread's last error.
    const DWORD code = ::GetLastError();
    throw win32_error(context, code);
}

}  // namespace win32
