#pragma once
// The replacement's file steps on Windows (see updater/replacement/core/file_system.h): each one
// step that either happens whole or not at all, flushed to the disk before it returns. Failures
// throw win32_error with the system's code.
#include <string>
#include <vector>

#include "win32/unique_handle.h"

namespace updater {

// A new file at copy with source's bytes and target's attributes, flushed; a failure removes
// it again. An existing target that is a folder or read-only is refused. Gives whether target
// exists.
bool copy_to_new_file(const std::wstring& source, const std::wstring& copy, const std::wstring& target);

// In the same folder, never over an existing file, written through.
void rename_file(const std::wstring& from, const std::wstring& to);
// In the same folder, over to's file if there is one, in one step, written through.
void move_into_place(const std::wstring& from, const std::wstring& to);
// target's file under a second name too: a hard link, or where the volume refuses one (FAT, some
// network shares) the copy below.
void keep_as_backup(const std::wstring& target, const std::wstring& backup);
// A flushed copy of target with its attributes, made beside backup under a name of its own and
// given backup's name only once it is whole; nothing is left on failure.
void copy_as_backup(const std::wstring& target, const std::wstring& backup);
// Both paths reach one and the same file; false when either reaches none.
bool same_file(const std::wstring& a, const std::wstring& b);
void remove_file(const std::wstring& path);
void hide_file(const std::wstring& path);

// The lines in UTF-8 with a byte-order mark, ended by CR LF: written to a temporary file
// beside path, flushed, and renamed over path, so path holds either its old text or the new.
void write_text_file_whole(const std::wstring& path, const std::vector<std::u16string>& lines);
// Lines added at the end of a text file, each flushed before append returns. The file stays open
// between lines (others may read it, rename or remove it meanwhile); close lets go of it.
class LineAppender {
public:
    void append(const std::wstring& path, const std::u16string& line);
    void close() { file_.reset(); }

private:
    win32::unique_handle file_;
    std::wstring path_;
};

}  // namespace updater
