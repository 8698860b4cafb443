#pragma once
// The replacement's file system on Windows (updater/replacement/core/file_system.h), and the file
// steps it is made of: each one step that either happens whole or not at all, flushed to the disk
// before it returns. The steps throw win32_error with the system's code.
#include <optional>
#include <string>
#include <vector>

#include "updater/replacement/core/file_system.h"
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

// The steps above, their failures told as FileFailed.
class WindowsFileSystem : public FileSystem {
public:
    std::u16string full_path(const std::u16string& path) override;
    std::uint32_t process_id() override;
    bool exists(const std::u16string& path) override;
    bool copy_beside(const std::u16string& source, const std::u16string& copy, const std::u16string& target) override;
    void rename(const std::u16string& from, const std::u16string& to) override;
    void replace(const std::u16string& from, const std::u16string& to) override;
    void keep_as_backup(const std::u16string& target, const std::u16string& backup) override;
    bool same_file(const std::u16string& a, const std::u16string& b) override;
    void remove(const std::u16string& path) override;
    void hide(const std::u16string& path) override;
    void write_journal(const std::u16string& path, const std::vector<std::u16string>& lines) override;
    void append_to_journal(const std::u16string& path, const std::u16string& line) override;
    std::optional<std::vector<std::u16string>> read_journal(const std::u16string& path) override;
    void remove_leftovers(const std::u16string& folder) override;

private:
    LineAppender journal_appender_;
};

}  // namespace updater
