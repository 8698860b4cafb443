/*
 * Opens a staged file, copies its bytes to a handle that the caller has opened, and flushes that
 * handle, with each failure thrown as a win32 error. The size read at opening drives the copy
 * loop, so copy_bytes depends on a SourceFile filled by open_source.
 */
#include "updater/replacement/file_copying.h"

#include <algorithm>
#include <vector>

#include "win32/win32_error.h"

namespace updater {
namespace {

constexpr DWORD kChunkSize = 4 << 20;

}  // namespace

SourceFile open_source(const std::wstring& path) {
    SourceFile source{win32::unique_handle(
        ::CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr))};
    if (!source.handle) win32::throw_last_error(L"Cannot open \"" + path + L"\".");
    LARGE_INTEGER size{};
    if (!::GetFileSizeEx(source.handle.get(), &size)) win32::throw_last_error(L"Cannot read \"" + path + L"\".");
    source.size = static_cast<std::uint64_t>(size.QuadPart);
    return source;
}

void copy_bytes(const SourceFile& source, HANDLE target, const std::wstring& target_path) {
    // The buffer holds from 1 byte to 4 MiB: a 10-byte source gets 10 bytes, a 10 MiB one is asked
    // for in pieces of 4, 4 and 2 MiB.
    std::vector<char> buffer(
        static_cast<size_t>(std::min<std::uint64_t>(std::max<std::uint64_t>(source.size, 1), kChunkSize)));
    for (std::uint64_t left = source.size; left > 0;) {
        const DWORD wanted = static_cast<DWORD>(std::min<std::uint64_t>(left, buffer.size()));
        DWORD read = 0;
        if (!::ReadFile(source.handle.get(), buffer.data(), wanted, &read, nullptr))
            win32::throw_last_error(L"Cannot read the staged copy of \"" + target_path + L"\".");
        // ReadFile reports the end of a file as success with zero bytes, so without this check a
        // shortened source would keep the loop running for ever.
        if (read == 0)
            throw win32::win32_error(L"The staged copy of \"" + target_path + L"\" shrank.", ERROR_HANDLE_EOF);
        DWORD written = 0;
        if (!::WriteFile(target, buffer.data(), read, &written, nullptr) || written != read)
            win32::throw_last_error(L"Cannot write \"" + target_path + L"\".");
        left -= read;
    }
}

void flush(HANDLE file, const std::wstring& target_path) {
    if (!::FlushFileBuffers(file)) win32::throw_last_error(L"Cannot write \"" + target_path + L"\".");
}

}  // namespace updater
