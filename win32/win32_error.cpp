/*
 * Turns Windows error codes into exceptions: throw_last_error takes the thread's code,
 * system_message finds its wording, and the constructor joins context and wording as UTF-8 for
 * what().
 */
#include "win32_error.h"

#include "scope_exit.h"
#include "wide.h"

namespace win32 {

std::wstring system_text(DWORD code) {
    wchar_t* buffer = nullptr;
    // The allocate flag makes the system store its own buffer's address in this variable, hence
    // the cast.
    const DWORD length =
        ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                         nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    // Copies the pointer, so it must follow the call; LocalFree accepts the null left by a
    // failure.
    const scope_exit free_buffer([buffer] { ::LocalFree(buffer); });
    std::wstring text = length ? std::wstring(buffer, length) : std::wstring();
    while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' ')) text.pop_back();
    return text;
}

std::wstring system_message(DWORD code) {
    std::wstring text = system_text(code);
    return text.empty() ? L"错误 " + std::to_wstring(code) : text;
}

win32_error::win32_error(const std::wstring& context, DWORD code)
    : std::runtime_error(to_utf8(context + L" " + system_message(code))), code_(code) {}

void throw_last_error(const std::wstring& context) {
    // Read before anything else runs: building the text may change the thread's last error.
    const DWORD code = ::GetLastError();
    throw win32_error(context, code);
}

}  // namespace win32
