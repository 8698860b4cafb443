/*
 * Carries out an update's file steps through the Windows API. The methods of WindowsFileSystem
 * convert their strings and call the free functions, whose win32 errors file_step turns into the
 * FileFailed that with_retries can act on. A new file is written and flushed under a name of its
 * own, so that a separate write-through rename can put it in place whole. The journal's appending
 * handle stays open between lines, and write_journal and remove close it before they touch their
 * path. A journal must have been written before lines can be appended to it.
 */
#include "updater/replacement/windows_file_system.h"

#include <windows.h>

#include "common/utf.h"
#include "updater/replacement/core/leftover_names.h"
#include "updater/replacement/file_copying.h"
#include "updater/replacement/file_identity.h"
#include "updater/replacement/leftover_removal.h"
#include "updater/retries/brief_lock_errors.h"
#include "win32/buffer_call.h"
#include "win32/text_file_reader.h"
#include "win32/wide.h"
#include "win32/win32_error.h"

namespace updater {
namespace {

// Runs a file step, its failure told as FileFailed.
template <typename Step>
auto file_step(Step&& step) {
    // Only win32 errors are converted; any other exception passes through unchanged, and
    // with_retries then gives up at once. The answer of is_brief_lock travels in FileFailed and
    // decides whether another try is considered.
    try {
        return step();
    } catch (const win32::win32_error& failure) {
        throw FileFailed(failure.what(), is_brief_lock(failure.code()));
    }
}

void write_all(HANDLE file, const std::string& bytes, const std::wstring& path) {
    DWORD written = 0;
    if (!::WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) ||
        written != bytes.size())
        win32::throw_last_error(L"Cannot write \"" + path + L"\".");
}

// The name is this process's own; one that an earlier process of the same id left goes first.
TemporaryFile create_new(const std::wstring& path, DWORD attributes) {
    // CREATE_NEW never opens an existing file, so a stale one is deleted and the creation tried
    // once more. A second failure, an error other than ERROR_FILE_EXISTS or a failed delete
    // throws, with the last error still that of the call that failed.
    for (bool first = true;; first = false) {
        win32::unique_handle handle(::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                                  attributes | FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
        if (handle) return TemporaryFile(path, std::move(handle));
        if (!first || ::GetLastError() != ERROR_FILE_EXISTS || !::DeleteFileW(path.c_str()))
            win32::throw_last_error(L"Cannot create \"" + path + L"\".");
    }
}

// The attributes that the copy takes over; INVALID_FILE_ATTRIBUTES where there is no target yet.
DWORD attributes_of_writable(const std::wstring& target) {
    const DWORD attributes = ::GetFileAttributesW(target.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return attributes;
    if (attributes & FILE_ATTRIBUTE_DIRECTORY)
        throw win32::win32_error(L"\"" + target + L"\" is a folder.", ERROR_DIRECTORY);
    if (attributes & FILE_ATTRIBUTE_READONLY)
        throw win32::win32_error(L"\"" + target + L"\" is read-only.", ERROR_FILE_READ_ONLY);
    return attributes;
}

}  // namespace

bool copy_to_new_file(const std::wstring& source, const std::wstring& copy, const std::wstring& target) {
    // The target is checked and the source opened before the copy is created, so a refusal by
    // either writes nothing.
    const DWORD attributes = attributes_of_writable(target);
    const bool target_exists = attributes != INVALID_FILE_ATTRIBUTES;
    const SourceFile staged = open_source(source);
    // A hidden, compressed target passes on only its hidden attribute. The test for existence
    // matters because INVALID_FILE_ATTRIBUTES has every bit set and would otherwise pass the whole
    // mask.
    TemporaryFile file = create_new(
        copy, target_exists && (attributes & kKeptAttributes) ? attributes & kKeptAttributes : FILE_ATTRIBUTE_NORMAL);
    copy_bytes(staged, file.handle(), target);
    flush(file.handle(), target);
    file.close();
    // Nothing has moved yet: this gives up ownership so that the finished copy outlives the
    // function. An exception before this line lets the destructor close and delete the unfinished
    // file.
    file.moved_into_place();
    return target_exists;
}

// Without MOVEFILE_REPLACE_EXISTING the call fails when the new name is taken, which keeps an
// existing file from being overwritten.
void rename_file(const std::wstring& from, const std::wstring& to) {
    if (!::MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_WRITE_THROUGH))
        win32::throw_last_error(L"Cannot rename \"" + from + L"\" to \"" + to + L"\".");
}

void move_into_place(const std::wstring& from, const std::wstring& to) {
    if (!::MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        win32::throw_last_error(L"Cannot replace \"" + to + L"\" with \"" + from + L"\".");
}

void keep_as_backup(const std::wstring& target, const std::wstring& backup) {
    // A target that another program holds without letting it be replaced is refused before it
    // gets a second name, which could not be removed either while the file is held.
    const win32::unique_handle replaceable(::CreateFileW(target.c_str(), DELETE,
                                                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                                         nullptr, OPEN_EXISTING, 0, nullptr));
    if (!replaceable) win32::throw_last_error(L"Cannot replace \"" + target + L"\".");
    // The link's directory entry is made durable by the write-through replace that follows it.
    if (!::CreateHardLinkW(backup.c_str(), target.c_str(), nullptr)) copy_as_backup(target, backup);
}

void copy_as_backup(const std::wstring& target, const std::wstring& backup) {
    // For process 12 and backup "a.exe.~12-3.old" the copy is named "a.exe.~12-3.old.~12-0.new".
    // is_update_leftover accepts this form as well, so a copy left by a crash can be found at a
    // later start.
    const std::wstring copy = win32::wide(name_beside(win32::u16(backup), ::GetCurrentProcessId(), u"0", u".new"));
    copy_to_new_file(target, copy, target);
    try {
        rename_file(copy, backup);
    } catch (...) {
        ::DeleteFileW(copy.c_str());
        throw;
    }
}

void remove_file(const std::wstring& path) {
    if (!::DeleteFileW(path.c_str())) win32::throw_last_error(L"Cannot remove \"" + path + L"\".");
}

void hide_file(const std::wstring& path) {
    // SetFileAttributesW replaces the whole set, so the present attributes are read first and kept
    // beside the hidden bit.
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES ||
        !::SetFileAttributesW(path.c_str(), attributes | FILE_ATTRIBUTE_HIDDEN))
        win32::throw_last_error(L"Cannot hide \"" + path + L"\".");
}

void write_text_file_whole(const std::wstring& path, const std::vector<std::u16string>& lines) {
    std::string bytes = "\xEF\xBB\xBF";
    for (const auto& line : lines) bytes += text::utf16_to_utf8(line) + "\r\n";
    TemporaryFile file = create_new(win32::wide(name_beside(win32::u16(path), ::GetCurrentProcessId(), u"0", u".new")),
                                    FILE_ATTRIBUTE_NORMAL);
    write_all(file.handle(), bytes, path);
    flush(file.handle(), path);
    file.close();
    if (!::MoveFileExW(file.path().c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        win32::throw_last_error(L"Cannot write \"" + path + L"\".");
    // Ownership ends only once the move has succeeded; after a failed move the destructor deletes
    // the temporary file.
    file.moved_into_place();
}

void LineAppender::append(const std::wstring& path, const std::u16string& line) {
    // The handle is reused until the path changes or it is closed. OPEN_EXISTING makes a missing
    // journal an error instead of starting one without its header, and FILE_APPEND_DATA alone puts
    // each write at the end of the file.
    if (!file_ || path != path_) {
        file_.reset(::CreateFileW(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, 0, nullptr));
        if (!file_) win32::throw_last_error(L"Cannot open \"" + path + L"\".");
        path_ = path;
    }
    write_all(file_.get(), text::utf16_to_utf8(line) + "\r\n", path);
    flush(file_.get(), path);
}

std::u16string WindowsFileSystem::full_path(const std::u16string& path) {
    const std::wstring relative = win32::wide(path);
    const std::wstring full = win32::text_from_buffer_call(
        [&](wchar_t* buffer, DWORD size) { return ::GetFullPathNameW(relative.c_str(), size, buffer, nullptr); });
    if (full.empty()) win32::throw_last_error(L"Cannot resolve \"" + relative + L"\".");
    return win32::u16(full);
}

std::uint32_t WindowsFileSystem::process_id() { return ::GetCurrentProcessId(); }

bool WindowsFileSystem::exists(const std::u16string& path) { return win32::file_exists(win32::wide(path)); }

bool WindowsFileSystem::copy_beside(const std::u16string& source, const std::u16string& copy,
                                    const std::u16string& target) {
    return file_step([&] { return copy_to_new_file(win32::wide(source), win32::wide(copy), win32::wide(target)); });
}

void WindowsFileSystem::rename(const std::u16string& from, const std::u16string& to) {
    file_step([&] { rename_file(win32::wide(from), win32::wide(to)); });
}

void WindowsFileSystem::replace(const std::u16string& from, const std::u16string& to) {
    file_step([&] { move_into_place(win32::wide(from), win32::wide(to)); });
}

void WindowsFileSystem::keep_as_backup(const std::u16string& target, const std::u16string& backup) {
    // The qualified name reaches the free function; unqualified, the member of the same name would
    // hide it.
    file_step([&] { updater::keep_as_backup(win32::wide(target), win32::wide(backup)); });
}

bool WindowsFileSystem::same_file(const std::u16string& a, const std::u16string& b) {
    return updater::same_file(win32::wide(a), win32::wide(b));
}

void WindowsFileSystem::remove(const std::u16string& path) {
    journal_appender_.close();  // it may be the journal
    file_step([&] { remove_file(win32::wide(path)); });
}

void WindowsFileSystem::hide(const std::u16string& path) {
    file_step([&] { hide_file(win32::wide(path)); });
}

void WindowsFileSystem::write_journal(const std::u16string& path, const std::vector<std::u16string>& lines) {
    // An appender left open would stay tied to the replaced file, since it reopens only for
    // another path, and later lines would miss the new journal.
    journal_appender_.close();
    file_step([&] { write_text_file_whole(win32::wide(path), lines); });
}

void WindowsFileSystem::append_to_journal(const std::u16string& path, const std::u16string& line) {
    file_step([&] { journal_appender_.append(win32::wide(path), line); });
}

std::optional<std::vector<std::u16string>> WindowsFileSystem::read_journal(const std::u16string& path) {
    const std::wstring file = win32::wide(path);
    // A missing journal is an ordinary answer and gives nothing, while a journal that exists but
    // cannot be read throws.
    if (!win32::file_exists(file)) return std::nullopt;
    return file_step([&] { return win32::read_text_file_lines(file); });
}

void WindowsFileSystem::remove_leftovers(const std::u16string& folder) { remove_update_leftovers(win32::wide(folder)); }

}  // namespace updater
