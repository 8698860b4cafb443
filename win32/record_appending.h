#pragma once
// Appending to a program's record (common/record_format.h) in the user's temporary folder. A
// record never changes what the program does: a failure to write it is ignored.
#include <windows.h>

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace win32 {

// The record's full path in the user's temporary folder (long form); empty when the system
// names no temporary folder.
std::wstring record_path(std::wstring_view file_name) noexcept;

// A file's identity, its volume and index ("1234.5678"), the same whatever path names it;
// empty when the system cannot say.
std::wstring file_identity(HANDLE file);

// The session's mutex that serialises appends to the record open as `file` (see below): one name
// for the file, whatever path reached it; empty when the file has no identity.
std::wstring record_lock_name(HANDLE file);

// The local time as records write it ("2026-12-15 09:05:03").
std::u16string record_time_stamp() noexcept;

// Appends one tab-separated line to the record at path: a new file starts with the UTF-8
// byte-order mark, and a record about to pass 1 MiB drops its older half first. Appends of
// several processes to one record are serialised by the session's mutex named after the file
// (record_lock_name), so none is lost or torn. Never throws; a read-only, unreachable or
// otherwise held file is left as it is.
void append_record_line(const std::wstring& path, std::initializer_list<std::u16string_view> fields) noexcept;
void append_record_line(const std::wstring& path, const std::vector<std::u16string>& fields) noexcept;

}  // namespace win32
