#include "updater/replacement/windows_file_system.h"

#include <windows.h>

#include "common/utf.h"
#include "updater/replacement/file_copying.h"
#include "updater/replacement/file_identity.h"
#include "updater/replacement/core/leftover_names.h"
#include "win32/wide.h"
#include "win32/win32_error.h"

namespace updater {
namespace {

void write_all(HANDLE file, const std::string& bytes, const std::wstring& path) {
    DWORD written = 0;
    if (!::WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) ||
        written != bytes.size())
        win32::throw_last_error(L"Cannot write \"" + path + L"\".");
}

// The name is this process's own; one that an earlier process of the same id left goes first.
TemporaryFile create_new(const std::wstring& path, DWORD attributes) {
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
    constexpr DWORD kept =
        FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
    const DWORD attributes = attributes_of_writable(target);
    const bool target_exists = attributes != INVALID_FILE_ATTRIBUTES;
    const SourceFile staged = open_source(source);
    TemporaryFile file =
        create_new(copy, target_exists && (attributes & kept) ? attributes & kept : FILE_ATTRIBUTE_NORMAL);
    copy_bytes(staged, file.handle(), target);
    flush(file.handle(), target);
    file.close();
    file.moved_into_place();
    return target_exists;
}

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
    const std::wstring copy = win32::wide(name_beside(win32::u16(backup), ::GetCurrentProcessId(), u"0", u".new"));
    copy_to_new_file(target, copy, target);
    try {
        rename_file(copy, backup);
    } catch (...) {
        ::DeleteFileW(copy.c_str());
        throw;
    }
}

bool same_file(const std::wstring& a, const std::wstring& b) {
    const auto first = file_identity(a);
    return first && first == file_identity(b);
}

void remove_file(const std::wstring& path) {
    if (!::DeleteFileW(path.c_str())) win32::throw_last_error(L"Cannot remove \"" + path + L"\".");
}

void hide_file(const std::wstring& path) {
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
    file.moved_into_place();
}

void LineAppender::append(const std::wstring& path, const std::u16string& line) {
    if (!file_ || path != path_) {
        file_.reset(::CreateFileW(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, 0, nullptr));
        if (!file_) win32::throw_last_error(L"Cannot open \"" + path + L"\".");
        path_ = path;
    }
    write_all(file_.get(), text::utf16_to_utf8(line) + "\r\n", path);
    flush(file_.get(), path);
}

}  // namespace updater
