#pragma once
// The file system as the replacement uses it: what the update does to files, one operation at a
// time, so that every step of an update can be undone and a test can stop it at any one of them.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "updater/retries/core/brief_lock_retries.h"

namespace updater {

// Every operation but full_path and process_id throws on failure: FileFailed, or any other
// exception for a failure no retry can mend.
class FileSystem {
public:
    virtual ~FileSystem() = default;
    // The system's full form of a path, as a file would be opened under it.
    virtual std::u16string full_path(const std::u16string& path) = 0;
    // Gives the names beside targets that only this process uses.
    virtual std::uint32_t process_id() = 0;

    virtual bool exists(const std::u16string& path) = 0;
    // Writes a new file at copy (never over an existing one) with source's bytes and, when
    // target exists, target's attributes, and flushes it to the disk; gives whether target
    // exists. Refuses a target that is a folder or read-only. A failure leaves no copy behind.
    virtual bool copy_beside(const std::u16string& source, const std::u16string& copy,
                             const std::u16string& target) = 0;
    // Gives a file another name in the same folder, never over an existing file; flushed.
    virtual void rename(const std::u16string& from, const std::u16string& to) = 0;
    // Puts from in to's place in one step, replacing the file there (if any); flushed. to's name
    // is never absent meanwhile.
    virtual void replace(const std::u16string& from, const std::u16string& to) = 0;
    // Gives target's file a second name, backup, in the same folder, without taking target's away:
    // a hard link, or where the volume refuses one a flushed copy. backup never holds a part.
    virtual void keep_as_backup(const std::u16string& target, const std::u16string& backup) = 0;
    // True when both paths name one and the same file (the same volume and file index); false
    // when either names none.
    virtual bool same_file(const std::u16string& a, const std::u16string& b) = 0;
    virtual void remove(const std::u16string& path) = 0;
    // A file that could not be removed (a running program) is hidden until a later start removes it.
    virtual void hide(const std::u16string& path) = 0;

    // The journal: written whole or not at all (a temporary file flushed and renamed over it),
    // then appended to line by line, each line flushed. A line cut short by a crash is read as
    // it stands.
    virtual void write_journal(const std::u16string& path, const std::vector<std::u16string>& lines) = 0;
    virtual void append_to_journal(const std::u16string& path, const std::u16string& line) = 0;
    // Nothing when there is no journal.
    virtual std::optional<std::vector<std::u16string>> read_journal(const std::u16string& path) = 0;

    // Removes what earlier updates left beside their targets (see leftover_names.h) under
    // folder; what stays in use stays for a later start. Never throws.
    virtual void remove_leftovers(const std::u16string& folder) = 0;
};

}  // namespace updater
