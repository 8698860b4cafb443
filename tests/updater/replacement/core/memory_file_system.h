#pragma once
// The replacement's file system on a folder held in memory. A fault can be set at the n-th
// operation: it fails once, fails from then on (a disk gone), or the process dies there, as a
// killed updater would: what the operation had written so far stays as it is.
//
// As on Windows, a path names its file whatever case it is written in (ASCII and Latin-1 letters
// here), a folder may be reached under other spellings (a short name, a mapped drive and its UNC
// path), a file may have several names (hard links, unless the volume refuses them), and the
// running updater's file can be renamed but neither replaced nor removed.
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "common/utf.h"
#include "updater/replacement/core/file_system.h"
#include "updater/replacement/core/leftover_names.h"

namespace updater_tests {

// Thrown where the process dies; derives from nothing, so no handler of the program takes it.
struct Died {};

enum class Fault { None, FailOnce, FailFromThenOn, Die };

class MemoryFileSystem : public updater::FileSystem {
public:
    static constexpr std::uint32_t kProcessId = 7;

    // The paths below are written as the files were made: the folder's first spelling, each
    // name's own case.
    std::map<std::u16string, std::string> files;  // full path -> bytes
    std::set<std::u16string> folders;             // full paths, with a trailing separator
    std::set<std::u16string> read_only, hidden;
    std::map<std::u16string, std::u16string> resolved;  // full_path() answers; else the path itself
    std::map<std::u16string, int> locked;               // refused as a brief lock this many more times (-1: for good)
    std::set<std::u16string> failing;                   // every operation on these fails
    // Other spellings of a folder: each prefix (any case) reaches the folder that follows it.
    std::vector<std::pair<std::u16string, std::u16string>> spellings;
    bool hard_links_refused = false;  // as on FAT volumes: a backup is then a copy
    std::uint32_t pid = kProcessId;
    Fault fault = Fault::None;
    int fault_at = 0;  // from 1
    int operations = 0;
    std::u16string shown_as_base;  // stripped from the paths of the log
    std::vector<std::string> log;
    std::function<void()> before_each;  // looks at the folder before each operation

    std::u16string full_path(const std::u16string& path) override {
        const auto found = resolved.find(path);
        return found == resolved.end() ? path : found->second;
    }
    std::uint32_t process_id() override { return pid; }

    bool exists(const std::u16string& path) override {
        if (begin("exists", {path})) throw Died{};
        const auto file = name(path);
        return files.count(file) || folders.count(file + u"\\");
    }
    bool copy_beside(const std::u16string& source, const std::u16string& copy, const std::u16string& target) override {
        const bool dies = begin("copy", {source, copy});
        const auto from = name(source), to = name(copy), installed = name(target);
        if (!files.count(from)) throw updater::FileFailed("source missing", false);
        if (!folders.count(folder_of(to))) throw updater::FileFailed("folder missing", false);
        if (files.count(to)) throw updater::FileFailed("copy exists", false);
        if (folders.count(installed + u"\\") || read_only.count(installed))
            throw updater::FileFailed("target not writable", false);
        if (dies) {
            make(to, files[from].substr(0, files[from].size() / 2));
            throw Died{};
        }
        make(to, files[from]);
        return files.count(installed) > 0;
    }
    void rename(const std::u16string& from, const std::u16string& to) override {
        if (begin("rename", {from, to})) throw Died{};
        const auto old_name = name(from), new_name = name(to);
        if (!files.count(old_name) || files.count(new_name)) throw updater::FileFailed("cannot rename", false);
        move(old_name, new_name);
    }
    void replace(const std::u16string& from, const std::u16string& to) override {
        if (begin("replace", {from, to})) throw Died{};
        const auto old_name = name(from), new_name = name(to);
        if (!files.count(old_name)) throw updater::FileFailed("cannot replace", false);
        if (files.count(new_name)) {
            if (is_running(new_name)) throw updater::FileFailed("the file is a running program", true);
            if (read_only.count(new_name)) throw updater::FileFailed("read-only", false);
            // Two names of one file: the system leaves both, as a rename onto a hard link of
            // itself does.
            if (identity(old_name) == identity(new_name)) return;
            drop(new_name);
        }
        move(old_name, new_name);
    }
    void keep_as_backup(const std::u16string& target, const std::u16string& backup) override {
        const bool dies = begin("keep", {target, backup});
        const auto original = name(target), second = name(backup);
        if (!files.count(original) || files.count(second)) throw updater::FileFailed("cannot keep a backup", false);
        if (dies) {  // a copy in the making has a name of its own, which a later start removes
            if (hard_links_refused)
                make(updater::name_beside(second, pid, u"0", u".new"), files[original].substr(0, 1));
            throw Died{};
        }
        files[second] = files[original];
        if (hard_links_refused) {
            ids.erase(second);
            if (hidden.count(original)) hidden.insert(second);
        } else {
            ids[second] = identity(original);
        }
    }
    bool same_file(const std::u16string& a, const std::u16string& b) override {
        if (begin("same file", {a, b})) throw Died{};
        const auto first = name(a), second = name(b);
        return files.count(first) && files.count(second) && identity(first) == identity(second);
    }
    void remove(const std::u16string& path) override {
        if (begin("remove", {path})) throw Died{};
        const auto file = name(path);
        if (!files.count(file)) throw updater::FileFailed("no such file", false);
        if (is_running(file)) throw updater::FileFailed("the file is a running program", true);
        drop(file);
    }
    void hide(const std::u16string& path) override {
        if (begin("hide", {path})) throw Died{};
        const auto file = name(path);
        if (!files.count(file)) throw updater::FileFailed("no such file", false);
        hidden.insert(file);
    }
    void write_journal(const std::u16string& path, const std::vector<std::u16string>& lines) override {
        const bool dies = begin("write journal", {path});
        const auto journal = name(path);
        std::string bytes;
        for (const auto& line : lines) bytes += text::utf16_to_utf8(line) + "\n";
        if (dies) {  // the temporary file half written; the journal untouched
            make(updater::name_beside(journal, pid, u"0", u".new"), bytes.substr(0, bytes.size() / 2));
            throw Died{};
        }
        make(journal, bytes);
    }
    void append_to_journal(const std::u16string& path, const std::u16string& line) override {
        const bool dies = begin("append " + text::utf16_to_utf8(line), {path});
        const auto journal = name(path);
        if (!files.count(journal)) throw updater::FileFailed("no journal", false);
        const std::string bytes = text::utf16_to_utf8(line) + "\n";
        if (dies) {
            files[journal] += bytes.substr(0, bytes.size() / 2);
            throw Died{};
        }
        files[journal] += bytes;
    }
    std::optional<std::vector<std::u16string>> read_journal(const std::u16string& path) override {
        if (begin("read journal", {path})) throw Died{};
        const auto found = files.find(name(path));
        if (found == files.end()) return std::nullopt;
        std::vector<std::u16string> lines;
        std::string line;
        for (const char c : found->second) {
            if (c != '\n') {
                line += c;
                continue;
            }
            lines.push_back(text::utf8_to_utf16(line));
            line.clear();
        }
        if (!line.empty()) lines.push_back(text::utf8_to_utf16(line));
        return lines;
    }
    void remove_leftovers(const std::u16string& folder) override {
        try {
            if (begin("remove leftovers", {})) throw Died{};
        } catch (const updater::FileFailed&) {
            return;  // never throws: what stays is removed by a later start
        }
        const auto base = name(folder);
        for (auto file = files.begin(); file != files.end();) {
            const auto leaf = file->first.substr(file->first.rfind(u'\\') + 1);
            if (folded(file->first).starts_with(folded(base)) && updater::is_update_leftover(leaf) &&
                !is_running(file->first)) {
                hidden.erase(file->first);
                ids.erase(file->first);
                file = files.erase(file);
            } else {
                ++file;
            }
        }
    }

    // The process that runs from now on runs the file at path (none when it is not there).
    void run(const std::u16string& path) {
        const auto file = name(path);
        running_ = files.count(file) ? std::optional(identity(file)) : std::nullopt;
    }
    bool is_running(const std::u16string& file) { return running_ && files.count(file) && identity(file) == *running_; }

    // The file's identity, as a volume and file index would give it.
    int identity(const std::u16string& file) {
        const auto found = ids.find(file);
        return found != ids.end() ? found->second : ids[file] = ++last_id_;
    }

    // The name under which the folder holds the file that path reaches, however it is spelled.
    std::u16string name(const std::u16string& path) const {
        std::u16string spelled = path;
        for (const auto& [other, folder] : spellings)
            if (folded(spelled).starts_with(folded(other))) spelled = folder + spelled.substr(other.size());
        for (const auto& [known, bytes] : files)
            if (folded(known) == folded(spelled)) return known;
        for (const auto& known : folders)
            if (folded(known) == folded(spelled + u"\\")) return known.substr(0, known.size() - 1);
        // A new file: its folder as the folder holds it, its name as given.
        const auto separator = spelled.rfind(u'\\');
        if (separator == std::u16string::npos) return spelled;
        for (const auto& known : folders)
            if (folded(known) == folded(spelled.substr(0, separator + 1))) return known + spelled.substr(separator + 1);
        return spelled;
    }

private:
    std::map<std::u16string, int> ids;
    int last_id_ = 0;
    std::optional<int> running_;  // the running updater's file

    static std::u16string folded(std::u16string_view path) {
        std::u16string out(path);
        for (char16_t& c : out)
            if ((c >= u'a' && c <= u'z') || (c >= u'\u00E0' && c <= u'\u00FE' && c != u'\u00F7')) c -= 0x20;
        return out;
    }
    static std::u16string folder_of(const std::u16string& path) { return path.substr(0, path.rfind(u'\\') + 1); }

    void make(const std::u16string& file, std::string bytes) {
        files[file] = std::move(bytes);
        ids.erase(file);
    }
    void move(const std::u16string& from, const std::u16string& to) {
        files[to] = files[from];
        ids[to] = identity(from);
        if (hidden.count(from)) hidden.insert(to);
        if (read_only.count(from)) read_only.insert(to);
        drop(from);
    }
    void drop(const std::u16string& file) {
        files.erase(file);
        ids.erase(file);
        hidden.erase(file);
        read_only.erase(file);
    }

    std::string shown(const std::u16string& path) const {
        return text::utf16_to_utf8(path.starts_with(shown_as_base) ? path.substr(shown_as_base.size()) : path);
    }

    // Counts the operation and logs it; throws its failure, or tells that the process dies in it.
    bool begin(const std::string& what, std::initializer_list<std::u16string> paths) {
        ++operations;
        std::string entry = what;
        for (const auto& path : paths) entry += (&path == paths.begin() ? " " : " -> ") + shown(path);
        log.push_back(entry);
        if (before_each) before_each();
        for (const auto& path : paths)
            if (failing.count(name(path))) throw updater::FileFailed("disk full", false);
        // A lock refuses a rename or replace of the file, a second name for it, or reading it.
        if (what == "rename" || what == "replace" || what == "keep" || what == "copy")
            if (auto held = locked.find(name(*paths.begin())); held != locked.end() && held->second != 0) {
                --held->second;
                throw updater::FileFailed("in use by another process", true);
            }
        const bool at_fault = operations == fault_at || (fault == Fault::FailFromThenOn && operations > fault_at);
        if (!at_fault || fault == Fault::None) return false;
        if (fault == Fault::Die) return true;
        throw updater::FileFailed("the disk failed", false);
    }
};

}  // namespace updater_tests
