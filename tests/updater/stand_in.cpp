// A stand-in for the suite's programs in the updater's tests (and an unrelated program, under
// another name): it appends its command line to "<name>.starts" beside itself, holds
// "<name>.lock" open without sharing, and runs until it is stopped. When "<name>.hold-ms" beside
// it holds a number N, it lets go of the lock N ms after "<name>.go" appears.
#include <windows.h>

#include <string>

#include "win32/unique_handle.h"

namespace {

std::wstring own_path() {
    std::wstring path(32768, L'\0');
    path.resize(::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size())));
    return path;
}

void append_line(const std::wstring& file, const std::wstring& line) {
    const win32::unique_handle handle(::CreateFileW(file.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, nullptr,
                                                    OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!handle) return;
    const std::wstring text = line + L"\n";
    const int length = ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                             nullptr, nullptr);
    std::string bytes(static_cast<size_t>(length), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), bytes.data(), length, nullptr,
                          nullptr);
    DWORD written = 0;
    ::WriteFile(handle.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
}

std::string read_small_file(const std::wstring& file) {
    const win32::unique_handle handle(
        ::CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    if (!handle) return {};
    char bytes[32] = {};
    DWORD read = 0;
    ::ReadFile(handle.get(), bytes, sizeof bytes - 1, &read, nullptr);
    return std::string(bytes, read);
}

bool exists(const std::wstring& file) { return ::GetFileAttributesW(file.c_str()) != INVALID_FILE_ATTRIBUTES; }

// Polls for the go file, then lets go of the lock after the held time.
void release_on_go(const std::wstring& base, win32::unique_handle& lock) {
    const std::string held_ms = read_small_file(base + L".hold-ms");
    if (held_ms.empty()) return;
    while (!exists(base + L".go")) ::Sleep(20);
    ::Sleep(static_cast<DWORD>(std::stoul(held_ms)));
    lock.reset();
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    const std::wstring path = own_path();
    const std::wstring base = path.substr(0, path.rfind(L'.'));
    // Held until the process ends; a copy onto it fails while this program runs.
    win32::unique_handle lock(::CreateFileW((base + L".lock").c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                                  OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    append_line(base + L".starts", ::GetCommandLineW());
    release_on_go(base, lock);

    MSG message;
    while (::GetMessageW(&message, nullptr, 0, 0) > 0) ::DispatchMessageW(&message);
    return 0;
}
