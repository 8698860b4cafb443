#include "updater/replacement/core/all_or_nothing_update.h"

#include <algorithm>
#include <optional>

#include "common/path_comparison.h"
#include "common/path_parts.h"
#include "common/utf.h"
#include "updater/index/core/path_confinement.h"
#include "updater/outside_names.h"
#include "updater/replacement/core/leftover_names.h"
#include "updater/replacement/core/update_journal.h"
#include "updater/retries/core/brief_lock_retries.h"

namespace updater {
namespace {

constexpr std::u16string_view kRefusedReason = u"the path names no file under the program folder";
constexpr std::u16string_view kOwnFileReason = u"the path names a file of the update itself";

std::u16string journal_path(const std::u16string& program_folder) {
    return program_folder + std::u16string(kJournalFile);
}

// The running updater's own file (a name relative to the program folder) can be renamed, but
// neither replaced nor removed.
bool is_own_program(const std::u16string& name) { return paths::same_path(name, kOwnProgram); }

std::u16string reason(const std::exception& failure) { return text::utf8_to_utf16(failure.what()); }

// The logon entry's failures are recorded and cost the update nothing but its recovery at the
// next logon.
void add_logon_entry(const ReplacementPorts& ports) {
    try {
        ports.logon_entry.add();
    } catch (const std::exception& failure) {
        ports.record.add({u"logon entry", u"not added", reason(failure)});
    }
}

void remove_logon_entry(const ReplacementPorts& ports) {
    try {
        ports.logon_entry.remove();
    } catch (const std::exception& failure) {
        ports.record.add({u"logon entry", u"not removed", reason(failure)});
    }
}

// Nothing outside the program folder is ever handed to the file system.
std::optional<std::u16string> refusal(const std::u16string& program_folder, const UpdateItem& item, FileSystem& files,
                                      std::u16string& source, std::u16string& target) {
    if (!is_confined_relative_path(item.path)) return std::u16string(kRefusedReason);
    const std::u16string staging = program_folder + std::u16string(kStagingFolder);
    try {
        source = files.full_path(staging + item.path);
        target = files.full_path(program_folder + item.path);
    } catch (const std::exception& failure) {
        return reason(failure);
    }
    if (!paths::lies_inside_folder(source, staging) || !paths::lies_inside_folder(target, program_folder))
        return std::u16string(kRefusedReason);
    // The update's own files are not the update's to replace: the journal, and names of the form
    // that a later start removes.
    if (paths::same_path(target, journal_path(program_folder)) || is_update_leftover(paths::file_name(target)))
        return std::u16string(kOwnFileReason);
    return std::nullopt;
}

// The steps that put an entry's files in place or back, in the program folder that the journal's
// names are relative to. A step refused by a brief lock is tried again; the reason of the last
// failure stays in failure().
class FolderSteps {
public:
    FolderSteps(const std::u16string& program_folder, const ReplacementPorts& ports)
        : program_folder_(program_folder), ports_(ports) {}

    // The old file keeps a second name as the backup, then the prepared file takes the target's
    // name in one step. The running updater's own file cannot be replaced: it is renamed aside
    // and the prepared one renamed in, back to back.
    Attempt swap(const JournalEntry& entry) {
        const auto target = full(entry.target), prepared = full(entry.prepared), backup = full(entry.backup);
        if (entry.backup.empty()) return with_retries([&] { files().rename(prepared, target); }, ports_.waiter);
        if (is_own_program(entry.target))
            return with_retries([&] { exchange(target, backup, prepared); }, ports_.waiter);
        const Attempt kept = with_retries([&] { files().keep_as_backup(target, backup); }, ports_.waiter);
        if (!kept.done) return kept;
        Attempt replaced = with_retries([&] { files().replace(prepared, target); }, ports_.waiter);
        replaced.tries = std::max(kept.tries, replaced.tries);
        return replaced;
    }

    // Whatever the entry's swap had reached, the target gets its old file back (or, when it had
    // none, is removed) and the prepared file goes. Each step looks at the files first, so a
    // restore that was itself ended midway can be done again.
    bool restore(const JournalEntry& entry) {
        return (entry.backup.empty() ? take_away_new_file(entry) : put_back_old_file(entry)) &&
               remove_if_there(entry.prepared);
    }

    // Undoes every entry, the last first.
    bool restore_all(const std::vector<JournalEntry>& entries) {
        for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry)
            if (!restore(*entry)) {
                failed_entry_ = &*entry;
                return false;
            }
        return true;
    }

    // Removed in one try: a file still in use (an old DLL that another program has loaded, the
    // running updater) is hidden at once, and a later start removes it.
    bool remove_if_there(const std::u16string& name) {
        const auto path = full(name);
        bool found = true;  // taken as there when the look fails
        step([&] { found = files().exists(path); });
        return !found || once([&] { files().remove(path); }) || once([&] { files().hide(path); });
    }

    // Once the update is whole; a backup that stays is recorded and removed by a later start.
    void remove_backups(const std::vector<JournalEntry>& entries) {
        for (const auto& entry : entries)
            if (!entry.backup.empty() && !remove_if_there(entry.backup))
                ports_.record.add({u"line", text::decimal(entry.line), entry.path, u"backup kept", failure_});
    }

    std::size_t put_back() const { return put_back_; }
    const std::u16string& failure() const { return failure_; }
    const JournalEntry* failed_entry() const { return failed_entry_; }

    template <typename Step>
    bool step(Step&& body) {
        const Attempt attempt = with_retries(body, ports_.waiter);
        if (!attempt.done) failure_ = attempt.reason;
        return attempt.done;
    }

private:
    FileSystem& files() { return ports_.files; }
    std::u16string full(const std::u16string& name) const { return program_folder_ + name; }

    template <typename Step>
    bool once(Step&& body) {
        try {
            body();
            return true;
        } catch (const std::exception& failure) {
            failure_ = reason(failure);
            return false;
        }
    }

    // current's file goes aside and incoming's takes its name: two renames with nothing between
    // them, the only moment that a target's name is absent. When the second fails, the first is
    // undone.
    void exchange(const std::u16string& current, const std::u16string& aside, const std::u16string& incoming) {
        files().rename(current, aside);
        try {
            files().rename(incoming, current);
        } catch (const std::exception&) {
            files().rename(aside, current);
            throw;
        }
    }

    // The backup takes the target's name again in one step. A backup that is still the target's
    // own file (the target was not replaced) is only a second name: it goes in one try, or stays
    // for a later start (while another program holds the file); hiding it would hide the target.
    bool put_back_old_file(const JournalEntry& entry) {
        const auto target = full(entry.target), backup = full(entry.backup);
        bool found = false, unreplaced = false, running_program_there = false;
        if (!step([&] { found = files().exists(backup); })) return false;
        if (!found) return true;
        if (!step([&] { unreplaced = files().same_file(target, backup); })) return false;
        if (unreplaced) {
            if (!once([&] { files().remove(backup); }))
                ports_.record.add({u"line", text::decimal(entry.line), entry.path, u"backup kept", failure_});
            return true;
        }
        if (is_own_program(entry.target) && !step([&] { running_program_there = files().exists(target); }))
            return false;
        const bool done = running_program_there ? step([&] { exchange(target, full(entry.prepared), backup); })
                                                : step([&] { files().replace(backup, target); });
        if (done) ++put_back_;
        return done;
    }

    // A file that the update added is renamed back to its prepared name, which then goes.
    bool take_away_new_file(const JournalEntry& entry) {
        const auto target = full(entry.target), prepared = full(entry.prepared);
        bool prepared_there = false, created = false;
        if (!step([&] { prepared_there = files().exists(prepared); })) return false;
        if (!prepared_there && !step([&] { created = files().exists(target); })) return false;
        if (!created) return true;
        if (!step([&] { files().rename(target, prepared); })) return false;
        ++put_back_;
        return true;
    }

    const std::u16string& program_folder_;
    const ReplacementPorts& ports_;
    std::size_t put_back_ = 0;
    std::u16string failure_;
    const JournalEntry* failed_entry_ = nullptr;
};

class AllOrNothingUpdate {
public:
    AllOrNothingUpdate(const std::u16string& program_folder, const ReplacementPorts& ports)
        : program_folder_(program_folder),
          journal_(journal_path(program_folder)),
          ports_(ports),
          steps_(program_folder, ports) {}

    bool prepare(const std::vector<UpdateItem>& items) {
        for (std::size_t line = 0; line < items.size(); ++line) {
            // Between files the window answers its messages: a long update is never "not responding".
            ports_.waiter.handle_pending_messages();
            if (!prepare_line(items[line], line + 1)) return abandon_prepared();
        }
        // From here on, should this run be ended, the next logon sets the folder right: the entry
        // is there whenever a journal is.
        add_logon_entry(ports_);
        const Attempt journal =
            with_retries([&] { ports_.files.write_journal(journal_, journal_lines(entries_)); }, ports_.waiter);
        if (!journal.done) {
            ports_.record.add({u"journal", u"not written", text::decimal(journal.tries), journal.reason});
            remove_logon_entry(ports_);
            return abandon_prepared();
        }
        ports_.record.add({u"prepare", u"done", text::decimal(entries_.size())});
        return true;
    }

    bool commit() {
        for (std::size_t at = 0; at < entries_.size(); ++at) {
            ports_.waiter.handle_pending_messages();
            if (!swap(entries_[at], at + 1 == entries_.size() ? whole_line() : swapped_line(at + 1))) return undo();
        }
        // The update is whole: from here on it is never undone.
        steps_.remove_backups(entries_);
        remove_journal();
        ports_.record.add({u"commit", u"done", text::decimal(entries_.size())});
        return true;
    }

private:
    bool prepare_line(const UpdateItem& item, std::size_t line) {
        std::u16string source, target;
        if (const auto refused = refusal(program_folder_, item, ports_.files, source, target)) {
            ports_.record.add({u"line", text::decimal(line), item.path, u"refused", u"0", *refused});
            return false;
        }
        const std::u16string name = target.substr(program_folder_.size());
        const std::uint32_t pid = ports_.files.process_id();
        JournalEntry entry{line, item.path, name, name_beside(name, pid, text::decimal(line), u".new"),
                           name_beside(name, pid, is_own_program(name) ? u"aside" : text::decimal(line), u".old")};
        // A target named twice is replaced twice: the second time, the first one's file is the old one.
        bool replaces = std::any_of(entries_.begin(), entries_.end(), [&](const JournalEntry& earlier) {
            return paths::same_path(earlier.target, name);
        });
        const Attempt attempt = with_retries(
            [&] { replaces = ports_.files.copy_beside(source, program_folder_ + entry.prepared, target) || replaces; },
            ports_.waiter);
        if (!attempt.done) {
            ports_.record.add(
                {u"line", text::decimal(line), item.path, u"failed", text::decimal(attempt.tries), attempt.reason});
            return false;
        }
        if (!replaces) entry.backup.clear();
        entries_.push_back(std::move(entry));
        return true;
    }

    // Removes every prepared file; no installed file was touched.
    bool abandon_prepared() {
        std::size_t removed = 0;
        for (const auto& entry : entries_)
            if (steps_.remove_if_there(entry.prepared)) ++removed;
        ports_.record.add(
            {u"prepare", u"failed",
             text::decimal(removed) + u" of " + text::decimal(entries_.size()) + u" prepared files removed"});
        return false;
    }

    // The entry's file swapped in, the journal told.
    bool swap(const JournalEntry& entry, const std::u16string& progress) {
        const Attempt swapped = steps_.swap(entry);
        if (!swapped.done) {
            ports_.record.add({u"line", text::decimal(entry.line), entry.path, u"failed", text::decimal(swapped.tries),
                               swapped.reason});
            return false;
        }
        ports_.record.add({u"line", text::decimal(entry.line), entry.path, u"replaced", text::decimal(swapped.tries)});
        const Attempt told = with_retries([&] { ports_.files.append_to_journal(journal_, progress); }, ports_.waiter);
        if (!told.done) ports_.record.add({u"journal", u"not written", text::decimal(told.tries), told.reason});
        return told.done;
    }

    bool undo() {
        if (!steps_.restore_all(entries_)) {
            const JournalEntry& entry = *steps_.failed_entry();
            ports_.record.add({u"undo", u"incomplete", text::decimal(entry.line), entry.path, steps_.failure(),
                               u"journal kept for the next start"});
            return false;
        }
        remove_journal();
        ports_.record.add({u"undo", u"done", text::decimal(steps_.put_back()) + u" files put back"});
        return false;
    }

    // The folder is whole: the journal goes, then the logon entry. A journal that stays keeps the
    // entry, so that the next logon removes both.
    void remove_journal() {
        if (steps_.step([&] { ports_.files.remove(journal_); }))
            remove_logon_entry(ports_);
        else
            ports_.record.add({u"journal", u"kept", steps_.failure()});
    }

    const std::u16string& program_folder_;
    const std::u16string journal_;
    const ReplacementPorts& ports_;
    FolderSteps steps_;
    std::vector<JournalEntry> entries_;
};

Recovery recovery_failed(const ReplacementPorts& ports, std::vector<std::u16string> fields) {
    fields.insert(fields.begin(), {u"recovery", u"failed"});
    fields.push_back(u"journal kept");
    ports.record.add(fields);
    return Recovery::Failed;
}

}  // namespace

bool replace_all_or_nothing(const std::u16string& program_folder, const std::vector<UpdateItem>& items,
                            const ReplacementPorts& ports) {
    AllOrNothingUpdate update(program_folder, ports);
    return update.prepare(items) && update.commit();
}

Recovery recover_interrupted_update(const std::u16string& program_folder, const ReplacementPorts& ports,
                                    const std::function<void()>& before_touching) {
    const std::u16string journal_file = journal_path(program_folder);
    std::optional<std::vector<std::u16string>> lines;
    const Attempt read = with_retries([&] { lines = ports.files.read_journal(journal_file); }, ports.waiter);
    if (!read.done) return recovery_failed(ports, {journal_file, read.reason});
    if (!lines) {
        remove_logon_entry(ports);
        return Recovery::NothingToDo;
    }
    auto journal = parse_journal(*lines);
    // An earlier updater's journal holds full paths: followed where they lie in this spelling of
    // the folder.
    if (journal && journal->full_paths) journal = relative_to(std::move(*journal), program_folder);
    if (!journal || !keeps_to_its_folder(*journal))
        return recovery_failed(ports, {journal_file, u"not a journal of this updater"});

    before_touching();
    FolderSteps steps(program_folder, ports);
    if (journal->whole)
        steps.remove_backups(journal->files);
    else if (!steps.restore_all(journal->files))
        return recovery_failed(ports, {journal_file, steps.failure()});
    if (!steps.step([&] { ports.files.remove(journal_file); }))
        return recovery_failed(ports, {journal_file, steps.failure()});
    remove_logon_entry(ports);
    ports.record.add(
        {u"recovery", journal->whole ? u"finished" : u"undone",
         text::decimal(journal->swapped) + u" of " + text::decimal(journal->files.size()) + u" files swapped"});
    return journal->whole ? Recovery::Finished : Recovery::Undone;
}

}  // namespace updater
