#include "benchmarks/updater/replacement/file_by_file_replacement.h"

#include <windows.h>

#include <optional>

#include "updater/replacement/core/leftover_names.h"
#include "updater/replacement/file_copying.h"
#include "win32/unique_handle.h"
#include "win32/wide.h"
#include "win32/win32_error.h"

namespace updater {
namespace {

bool exists(const std::wstring& path) { return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// The attributes of from that a new file keeps, given to file.
void take_attributes(const std::wstring& file, const std::wstring& from) {
    const DWORD attributes = ::GetFileAttributesW(from.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & kKeptAttributes))
        ::SetFileAttributesW(file.c_str(), attributes & kKeptAttributes);
}

std::wstring name_beside(const std::wstring& target, unsigned attempt, std::u16string_view kind) {
    return win32::wide(
        updater::name_beside(win32::u16(target), ::GetCurrentProcessId(), win32::u16(std::to_wstring(attempt)), kind));
}

// Nothing when the folder refuses new files but the target exists (the in-place case).
std::optional<TemporaryFile> create_temporary_beside(const std::wstring& target) {
    for (unsigned attempt = 0;; ++attempt) {
        std::wstring path = name_beside(target, attempt, u".tmp");
        win32::unique_handle handle(::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                                  FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
        if (handle) return TemporaryFile(std::move(path), std::move(handle));
        const DWORD error = ::GetLastError();
        if (error == ERROR_FILE_EXISTS && attempt < 100) continue;
        if (error == ERROR_ACCESS_DENIED && exists(target)) return std::nullopt;
        throw win32::win32_error(L"Cannot create a file beside \"" + target + L"\".", error);
    }
}

// The written copy beside target, flushed and closed; nothing where the folder takes no new file.
std::optional<TemporaryFile> staged_copy_beside(const SourceFile& staged, const std::wstring& target) {
    auto copy = create_temporary_beside(target);
    if (!copy) return copy;
    copy_bytes(staged, copy->handle(), target);
    flush(copy->handle(), target);
    copy->close();
    return copy;
}

// Puts the finished copy in the target's place. ReplaceFileW moves the old target aside under
// a backup name first, so that a failed swap can always put it back.
void swap_into_place(TemporaryFile& copy, const std::wstring& target) {
    if (!exists(target)) {
        if (!::MoveFileExW(copy.path().c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
            win32::throw_last_error(L"Cannot create \"" + target + L"\".");
        copy.moved_into_place();
        return;
    }
    // ReplaceFileW keeps these itself on Windows; setting them first makes that hold everywhere.
    take_attributes(copy.path(), target);
    const std::wstring backup = name_beside(target, 0, u".old");
    if (::ReplaceFileW(target.c_str(), copy.path().c_str(), backup.c_str(), REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr,
                       nullptr)) {
        copy.moved_into_place();
        ::DeleteFileW(backup.c_str());
        return;
    }
    const DWORD error = ::GetLastError();
    // The old target already carries the backup name: move it back.
    if (error == ERROR_UNABLE_TO_MOVE_REPLACEMENT_2) ::MoveFileExW(backup.c_str(), target.c_str(), 0);
    throw win32::win32_error(L"Cannot replace \"" + target + L"\".", error);
}

// The in-place form for a folder that takes no new files: the target is opened first, so a
// locked or read-only target is refused before anything is written.
void rewrite_in_place(const SourceFile& source, const std::wstring& target) {
    const win32::unique_handle file(::CreateFileW(target.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                                  OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!file) win32::throw_last_error(L"Cannot open \"" + target + L"\".");
    copy_bytes(source, file.get(), target);
    if (!::SetEndOfFile(file.get())) win32::throw_last_error(L"Cannot write \"" + target + L"\".");
    flush(file.get(), target);
}

}  // namespace

void copy_file_in_place(const std::wstring& source, const std::wstring& target) {
    rewrite_in_place(open_source(source), target);
}

void replace_file(const std::wstring& source, const std::wstring& target) {
    const SourceFile staged = open_source(source);
    auto copy = staged_copy_beside(staged, target);
    if (!copy) return rewrite_in_place(staged, target);
    swap_into_place(*copy, target);
}

}  // namespace updater
