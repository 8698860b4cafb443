#pragma once
// The update's file operations on Windows (see updater/core/update_files.h): each one step that
// either happens whole or not at all, flushed to the disk before it returns. Failures throw
// win32_error with the system's code.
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
