#include "record_file.h"

#include <windows.h>

#include <algorithm>

#include "common/record_log.h"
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

// An exclusive lock on the whole record, beyond its end too, for one append or trim: two
// processes (two Gravelins, a Kestrow beside a Gravelin) then never write at once, and each
// reads the size that the other left. The lock belongs to the file itself, whatever path names
// it, and the system drops it with the holder's handle, also when the holder crashes or is
// terminated.
class WholeFileLock {
public:
    explicit WholeFileLock(HANDLE file) : file_(file) {
        const DWORD start = ::GetTickCount();
        for (;;) {
            OVERLAPPED from_start{};
            if (::LockFileEx(file_, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD, MAXDWORD,
                             &from_start)) {
                state_ = State::Locked;
                return;
            }
            if (::GetLastError() != ERROR_LOCK_VIOLATION) {
                // A file system without byte-range locks: written as before, unlocked.
                state_ = State::Unsupported;
                return;
            }
            if (::GetTickCount() - start >= kLockWaitMs) return;
            ::Sleep(1);
        }
    }
    WholeFileLock(const WholeFileLock&) = delete;
    WholeFileLock& operator=(const WholeFileLock&) = delete;
    ~WholeFileLock() {
        OVERLAPPED from_start{};
        if (state_ == State::Locked) ::UnlockFileEx(file_, 0, MAXDWORD, MAXDWORD, &from_start);
    }

    bool may_write() const { return state_ != State::TimedOut; }

private:
    enum class State { TimedOut, Locked, Unsupported };
    HANDLE file_;
    State state_ = State::TimedOut;
};

void append_bytes(const std::wstring& path, const std::string& line) {
    if (path.empty()) return;
    // Shared for writing, so that another appender can open the file and wait for the lock.
    const unique_handle file(::CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE,
                                           FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                                           FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return;
    const WholeFileLock lock(file.get());
    if (!lock.may_write()) return;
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
