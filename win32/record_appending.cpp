#include "record_appending.h"

#include <windows.h>

#include <algorithm>

#include "common/record_format.h"
#include "mutex_turn.h"
#include "temporary_folder.h"
#include "unique_handle.h"
#include "wide.h"

namespace win32 {
namespace {

bool write_all(HANDLE file, std::string_view bytes) {
    DWORD written = 0;
    return ::WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
           written == bytes.size();
}

bool seek(HANDLE file, LONGLONG offset, DWORD origin) {
    LARGE_INTEGER distance{};
    distance.QuadPart = offset;
    return ::SetFilePointerEx(file, distance, nullptr, origin);
}

// At most the last limit bytes of the record, from a line start: all that trimming can keep.
bool read_newest(HANDLE file, std::uint64_t size, std::string& bytes) {
    const std::uint64_t wanted = std::min<std::uint64_t>(size, record::kSizeLimit);
    if (!seek(file, static_cast<LONGLONG>(size - wanted), FILE_BEGIN)) return false;
    bytes.resize(static_cast<size_t>(wanted));
    DWORD read = 0;
    if (!::ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr) || read != bytes.size())
        return false;
    if (wanted < size) bytes.erase(0, std::min(bytes.size(), bytes.find('\n') + 1));
    return true;
}

// How long an append waits for another process's append or trim; one takes milliseconds, so
// only a holder that hangs runs out this time, and then the line is given up.
constexpr DWORD kLockWaitMs = 5000;

// The mutex of the session that serialises the record's appends and trims: two processes (two
// Gravelins, a Kestrow beside a Gravelin) then never write at once, and each reads the size that
// the other left. The system hands it on when a holder crashes or is terminated. Null where the
// file has no identity or no mutex is to be had: the record is then written as before, unlocked.
unique_handle record_mutex(HANDLE file) {
    const std::wstring name = record_lock_name(file);
    return unique_handle(name.empty() ? nullptr : ::CreateMutexW(nullptr, FALSE, name.c_str()));
}

void append_bytes(const std::wstring& path, const std::string& line) {
    if (path.empty()) return;
    // Shared for writing, so that another appender can open the file and wait for the lock.
    const unique_handle file(::CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE,
                                           FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                                           FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return;
    const unique_handle mutex = record_mutex(file.get());
    const mutex_turn turn(mutex.get(), kLockWaitMs);
    if (mutex && !turn.held()) return;
    LARGE_INTEGER size{};
    if (!::GetFileSizeEx(file.get(), &size)) return;
    const auto record_size = static_cast<std::uint64_t>(size.QuadPart);
    if (record_size == 0) {
        write_all(file.get(), std::string(record::kByteOrderMark) + line);
    } else if (!record::must_trim(record_size, line.size())) {
        if (seek(file.get(), 0, FILE_END)) write_all(file.get(), line);
    } else {
        std::string newest;
        if (!read_newest(file.get(), record_size, newest)) return;
        const std::string whole = record::trimmed(newest, line);
        if (seek(file.get(), 0, FILE_BEGIN) && write_all(file.get(), whole)) ::SetEndOfFile(file.get());
    }
}

}  // namespace

std::wstring file_identity(HANDLE file) {
    BY_HANDLE_FILE_INFORMATION info{};
    if (!::GetFileInformationByHandle(file, &info)) return {};
    return std::to_wstring(info.dwVolumeSerialNumber) + L"." +
           std::to_wstring((static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow);
}

std::wstring record_lock_name(HANDLE file) {
    const std::wstring identity = file_identity(file);
    return identity.empty() ? std::wstring() : L"Local\\RecordAppendLock." + identity;
}

std::wstring record_path(std::wstring_view file_name) noexcept {
    try {
        const std::wstring folder = temporary_folder();
        if (folder.empty()) return {};
        return folder + std::wstring(file_name);
    } catch (...) {
        // No temporary folder to be had: no record is kept, and the tool goes on without one.
        return {};
    }
}

std::u16string record_time_stamp() noexcept {
    try {
        SYSTEMTIME now{};
        ::GetLocalTime(&now);
        return record::time_stamp({.year = now.wYear,
                                   .month = now.wMonth,
                                   .day = now.wDay,
                                   .hour = now.wHour,
                                   .minute = now.wMinute,
                                   .second = now.wSecond});
    } catch (...) {
        // No memory for the text: the line is written without its time rather than not at all.
        return {};
    }
}

void append_record_line(const std::wstring& path, std::initializer_list<std::u16string_view> fields) noexcept {
    try {
        append_bytes(path, record::line(fields));
    } catch (...) {
        // A record never changes what the program does: the line is skipped.
    }
}

void append_record_line(const std::wstring& path, const std::vector<std::u16string>& fields) noexcept {
    try {
        append_bytes(path, record::line(fields));
    } catch (...) {
        // A record never changes what the program does: the line is skipped.
    }
}

}  // namespace win32
