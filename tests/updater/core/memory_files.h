#pragma once
// The update's file operations on a folder held in memory. A fault can be set at the n-th
// operation: it fails once, fails from then on (a disk gone), or the process dies there, as a
// killed updater would: what the operation had written so far stays as it is.
#include <map>
#include <set>
#include <string>
#include <vector>

#include "common/utf.h"
#include "updater/core/leftover_names.h"
#include "updater/core/update_files.h"

namespace updater_tests {

// Thrown where the process dies; derives from nothing, so no handler of the program takes it.
struct Died {};

enum class Fault { None, FailOnce, FailFromThenOn, Die };

class MemoryFiles : public updater::UpdateFiles {
public:
    static constexpr std::uint32_t kProcessId = 7;

    std::map<std::u16string, std::string> files;  // full path -> bytes
    std::set<std::u16string> folders;             // full paths, with a trailing separator
    std::set<std::u16string> read_only, hidden;
    std::map<std::u16string, std::u16string> resolved;  // full_path() answers; else the path itself
    std::map<std::u16string, int> locked;               // refused as a brief lock this many more times (-1: for good)
    std::set<std::u16string> failing;                   // every operation on these fails
    Fault fault = Fault::None;
    int fault_at = 0;  // from 1
    int operations = 0;
    std::u16string shown_as_base;  // stripped from the paths of the log
    std::vector<std::string> log;

    std::u16string full_path(const std::u16string& path) override {
        const auto found = resolved.find(path);
        return found == resolved.end() ? path : found->second;
    }
    std::uint32_t process_id() override { return kProcessId; }

    bool exists(const std::u16string& path) override {
        if (begin("exists", {path})) throw Died{};
        return files.count(path) || folders.count(path + u"\\");
    }
    bool copy_beside(const std::u16string& source, const std::u16string& copy, const std::u16string& target) override {
        const bool dies = begin("copy", {source, copy});
        if (!files.count(source)) throw updater::FileFailed("source missing", false);
        if (!folders.count(folder_of(copy))) throw updater::FileFailed("folder missing", false);
        if (files.count(copy)) throw updater::FileFailed("copy exists", false);
        if (folders.count(target + u"\\") || read_only.count(target))
            throw updater::FileFailed("target not writable", false);
        if (dies) {
            files[copy] = files[source].substr(0, files[source].size() / 2);
            throw Died{};
        }
        files[copy] = files[source];
        return files.count(target) > 0;
    }
    void rename(const std::u16string& from, const std::u16string& to) override {
        if (begin("rename", {from, to})) throw Died{};
        if (!files.count(from) || files.count(to)) throw updater::FileFailed("cannot rename", false);
        files[to] = files[from];
        files.erase(from);
        if (hidden.erase(from)) hidden.insert(to);
        if (read_only.erase(from)) read_only.insert(to);
    }
    void remove(const std::u16string& path) override {
        if (begin("remove", {path})) throw Died{};
        if (!files.erase(path)) throw updater::FileFailed("no such file", false);
        hidden.erase(path);
    }
    void hide(const std::u16string& path) override {
        if (begin("hide", {path})) throw Died{};
        if (!files.count(path)) throw updater::FileFailed("no such file", false);
        hidden.insert(path);
    }
    void write_journal(const std::u16string& path, const std::vector<std::u16string>& lines) override {
        const bool dies = begin("write journal", {path});
        std::string bytes;
        for (const auto& line : lines) bytes += text::utf16_to_utf8(line) + "\n";
        if (dies) {  // the temporary file half written; the journal untouched
            files[updater::name_beside(path, kProcessId, u"0", u".new")] = bytes.substr(0, bytes.size() / 2);
            throw Died{};
        }
        files[path] = bytes;
    }
    void append_to_journal(const std::u16string& path, const std::u16string& line) override {
        const bool dies = begin("append " + text::utf16_to_utf8(line), {path});
        if (!files.count(path)) throw updater::FileFailed("no journal", false);
        const std::string bytes = text::utf16_to_utf8(line) + "\n";
        if (dies) {
            files[path] += bytes.substr(0, bytes.size() / 2);
            throw Died{};
        }
        files[path] += bytes;
    }
    std::optional<std::vector<std::u16string>> read_journal(const std::u16string& path) override {
        if (begin("read journal", {path})) throw Died{};
        const auto found = files.find(path);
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
        log.push_back("remove leftovers");
        for (auto file = files.begin(); file != files.end();) {
            const auto name = file->first.substr(file->first.rfind(u'\\') + 1);
            if (file->first.starts_with(folder) && updater::is_update_leftover(name)) {
                hidden.erase(file->first);
                file = files.erase(file);
            } else {
                ++file;
            }
        }
    }

private:
    static std::u16string folder_of(const std::u16string& path) { return path.substr(0, path.rfind(u'\\') + 1); }

    std::string shown(const std::u16string& path) const {
        return text::utf16_to_utf8(path.starts_with(shown_as_base) ? path.substr(shown_as_base.size()) : path);
    }

    // Counts the operation and logs it; throws its failure, or tells that the process dies in it.
    bool begin(const std::string& what, std::initializer_list<std::u16string> paths) {
        ++operations;
        std::string entry = what;
        for (const auto& path : paths) entry += (&path == paths.begin() ? " " : " -> ") + shown(path);
        log.push_back(entry);
        for (const auto& path : paths)
            if (failing.count(path)) throw updater::FileFailed("disk full", false);
        // A lock refuses a rename of the file, or reading it.
        if (what == "rename" || what == "copy")
            if (auto held = locked.find(*paths.begin()); held != locked.end() && held->second != 0) {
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
