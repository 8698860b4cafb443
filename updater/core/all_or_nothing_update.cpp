/*
 * Replaces a set of program files so that either all are new or the old ones are put back, also
 * when a run is cut off. Each new file is first copied beside its target and a journal is written;
 * then old files are renamed to backups and new ones into place, with each swap noted in the
 * journal. The last note marks the update as whole: before it a failure undoes everything, after
 * it only backups and journal are cleared away. At a later start, recovery reads a journal left
 * behind and undoes or finishes accordingly.
 */
#include "all_or_nothing_update.h"

#include <algorithm>
#include <optional>

#include "brief_lock_retries.h"
#include "leftover_names.h"
#include "observable.h"
#include "path_confinement.h"
#include "update_journal.h"

namespace updater {
namespace {

constexpr std::u16string_view kRefusedReason = u"the path names no file under the program folder";
constexpr std::u16string_view kOwnFileReason = u"the path names a file of the update itself";

std::u16string decimal(std::size_t value) { return text::ascii(std::to_string(value)); }

bool same_path(std::u16string_view a, std::u16string_view b) { return text::ascii_upper(a) == text::ascii_upper(b); }

// Names are appended to app_path as they stand, so it has to end in a separator.
std::u16string journal_path(const std::u16string& app_path) { return app_path + std::u16string(kJournalFile); }

// The running updater's own file can be renamed but not removed: its backup stays, hidden, for
// the next start.
bool is_own_program(const std::u16string& app_path, const std::u16string& target) {
    return same_path(target, app_path + std::u16string(kOwnProgram));
}

// Nothing outside the program folder is ever handed to the file port.
std::optional<std::u16string> refusal(const std::u16string& app_path, const UpdateItem& item, UpdateFiles& files,
                                      std::u16string& source, std::u16string& target) {
    // A path is judged twice: as text before the port sees it, and below in its full form, since
    // resolving may lead elsewhere than the text suggests.
    if (!is_confined_relative_path(item.path)) return std::u16string(kRefusedReason);
    const std::u16string staging = app_path + std::u16string(kStagingFolder);
    // A path that cannot be resolved refuses the item, with the port's message as the reason, and
    // does not throw out of the update.
    try {
        source = files.full_path(staging + item.path);
        target = files.full_path(app_path + item.path);
    } catch (const std::exception& failure) {
        return text::utf8_to_utf16(failure.what());
    }
    if (!lies_inside_folder(source, staging) || !lies_inside_folder(target, app_path))
        return std::u16string(kRefusedReason);
    // The update's own files are not the update's to replace: the journal, and names of the form
    // that a later start removes.
    if (same_path(target, journal_path(app_path)) || is_update_leftover(target.substr(target.find_last_of(u"\\/") + 1)))
        return std::u16string(kOwnFileReason);
    // Empty means accepted; the caller may use source and target only after this result.
    return std::nullopt;
}

// One step of putting things back; the reason stays in `failure` when it did not succeed.
class Restorer {
public:
    Restorer(const std::u16string& app_path, const UpdatePorts& ports) : app_path_(app_path), ports_(ports) {}

    // Whatever the entry's swap had reached, the target gets its old file back (or, when it had
    // none, is removed) and the prepared file goes. Each step looks at the files first, so a
    // restore that was itself ended midway can be done again.
    bool restore(const JournalEntry& entry) {
        // With a backup name, the backup's presence tells how far the swap got. If it is there,
        // the old file was moved aside, and anything at the target is the new file. If it is not,
        // the target is still the old file, or already is again, and must be left alone.
        bool found = false;
        if (!entry.backup.empty()) {
            if (!step([&] { found = files().exists(entry.backup); })) return false;
            if (found) {
                bool replaced = false;
                // The target is missing when the swap stopped between its two renames; then only
                // the backup has to go back.
                if (!step([&] { replaced = files().exists(entry.target); })) return false;
                // Frees the target's name by a rename, which works even for a running program's
                // file. The removal at the end then deals with it.
                if (replaced && !step([&] { files().rename(entry.target, entry.prepared); })) return false;
                if (!step([&] { files().rename(entry.backup, entry.target); })) return false;
                ++put_back_;
            }
        } else {
            // Without a backup name the target was new. A prepared file that is still there was
            // never put in place, so the target is not this entry's to touch. Only when it is gone
            // can the target be the file the update created; when both are gone there is nothing
            // left to undo.
            if (!step([&] { found = files().exists(entry.prepared); })) return false;
            bool created = false;
            if (!found && !step([&] { created = files().exists(entry.target); })) return false;
            if (created) {
                if (!step([&] { files().rename(entry.target, entry.prepared); })) return false;
                ++put_back_;
            }
        }
        return remove_if_there(entry.prepared);
    }

    // A file that cannot be removed now (the updater's own running file) is hidden; the next
    // start removes it.
    bool remove_if_there(const std::u16string& path) {
        bool found = true;  // taken as there when the look fails
        step([&] { found = files().exists(path); });
        if (!found || step([&] { files().remove(path); })) return true;
        return step([&] { files().hide(path); });
    }

    // There is for the run that has just made the backup and can remove it without looking.
    // Perhaps is for recovery, where an earlier attempt may already have removed it.
    enum class Known { There, Perhaps };

    bool remove_backup(const JournalEntry& entry, Known backup) {
        if (entry.backup.empty()) return true;
        if (is_own_program(app_path_, entry.target)) return step([&] { files().hide(entry.backup); });
        if (backup == Known::Perhaps) return remove_if_there(entry.backup);
        return step([&] { files().remove(entry.backup); }) || step([&] { files().hide(entry.backup); });
    }

    // Undoes every entry, the last first.
    bool restore_all(const std::vector<JournalEntry>& entries) {
        // The order matters when a target was named twice: the second entry's backup is the file
        // the first one put in, so it must be back before the first entry's backup can restore the
        // original.
        for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry)
            if (!restore(*entry)) {
                // Points into the caller's vector, so it holds only while that stays alive and
                // unchanged.
                failed_entry_ = &*entry;
                return false;
            }
        return true;
    }

    // Also counts files that were new with the update and were taken away again, not just backups
    // renamed back.
    std::size_t put_back() const { return put_back_; }
    const std::u16string& failure() const { return failure_; }
    const JournalEntry* failed_entry() const { return failed_entry_; }

    // Each body is a single file operation, so a retry repeats that one alone. failure_ keeps the
    // latest failed step's reason and a later success does not clear it, so it is meaningful only
    // after a false result.
    template <typename Step>
    bool step(Step&& body) {
        const Attempt attempt = with_retries(body, ports_.waiter);
        if (!attempt.done) failure_ = attempt.reason;
        return attempt.done;
    }

private:
    UpdateFiles& files() { return ports_.files; }

    // The path and the ports are held by reference and must outlive this object.
    const std::u16string& app_path_;
    const UpdatePorts& ports_;
    std::size_t put_back_ = 0;
    std::u16string failure_;
    const JournalEntry* failed_entry_ = nullptr;
};

// One run: prepare once, then commit only if that returned true. entries_ lists, in order, the
// files whose copies are finished, and swapping, clearing up and undoing all work from it.
class AllOrNothingUpdate {
public:
    AllOrNothingUpdate(const std::u16string& app_path, const UpdatePorts& ports)
        : app_path_(app_path), journal_(journal_path(app_path)), ports_(ports), restorer_(app_path, ports) {}

    // Until this returns true no installed file has been touched, so a failure costs only the
    // copies made so far.
    bool prepare(const std::vector<UpdateItem>& items) {
        for (std::size_t line = 0; line < items.size(); ++line) {
            // Between files the window answers its messages: a long update is never "not responding".
            ports_.waiter.handle_pending_messages();
            if (!prepare_line(items[line], line + 1)) return abandon_prepared();
        }
        // Written after the last copy and before the first rename, so the first swap already finds
        // a journal that names every file to be put back.
        const Attempt journal =
            with_retries([&] { ports_.files.write_journal(journal_, journal_lines(entries_)); }, ports_.waiter);
        if (!journal.done) {
            ports_.record.add({u"journal", u"not written", decimal(journal.tries), journal.reason});
            return abandon_prepared();
        }
        ports_.record.add({u"prepare", u"done", decimal(entries_.size())});
        return true;
    }

    bool commit() {
        for (std::size_t at = 0; at < entries_.size(); ++at) {
            ports_.waiter.handle_pending_messages();
            // The last entry writes whole_line() in place of its own swapped line, so there is no
            // gap between "all swapped" and "whole". Three entries write swapped_line(1),
            // swapped_line(2), whole_line().
            if (!swap(entries_[at], at + 1 == entries_.size() ? whole_line() : swapped_line(at + 1))) return undo();
        }
        // The update is whole: from here on it is never undone.
        for (const auto& entry : entries_)
            if (!restorer_.remove_backup(entry, Restorer::Known::There))
                ports_.record.add({u"line", decimal(entry.line), entry.path, u"backup kept", restorer_.failure()});
        // The journal goes last, so that a run cut off among the backups can still be finished at
        // a later start. Trouble in clearing up is recorded, but the update counts as done.
        if (!restorer_.step([&] { ports_.files.remove(journal_); }))
            ports_.record.add({u"journal", u"kept", restorer_.failure()});
        ports_.record.add({u"commit", u"done", decimal(entries_.size())});
        return true;
    }

private:
    bool prepare_line(const UpdateItem& item, std::size_t line) {
        std::u16string source, target;
        if (const auto refused = refusal(app_path_, item, ports_.files, source, target)) {
            ports_.record.add({u"line", decimal(line), item.path, u"refused", u"0", *refused});
            return false;
        }
        const std::uint32_t pid = ports_.files.process_id();
        // Both names are built from the target's own path, so the later renames stay within one
        // folder. The updater's own backup carries "aside" where others have their line number.
        JournalEntry entry{
            line, item.path, target, name_beside(target, pid, decimal(line), u".new"),
            name_beside(target, pid, is_own_program(app_path_, target) ? u"aside" : decimal(line), u".old")};
        // A target named twice is replaced twice: the second time, the first one's file is the old one.
        bool replaces = std::any_of(entries_.begin(), entries_.end(),
                                    [&](const JournalEntry& earlier) { return same_path(earlier.target, target); });
        const Attempt attempt = with_retries(
            [&] { replaces = ports_.files.copy_beside(source, entry.prepared, target) || replaces; }, ports_.waiter);
        if (!attempt.done) {
            ports_.record.add({u"line", decimal(line), item.path, u"failed", decimal(attempt.tries), attempt.reason});
            return false;
        }
        // An empty backup name is the sign for "no old file" that swap, restore and remove_backup
        // go by.
        if (!replaces) entry.backup.clear();
        entries_.push_back(std::move(entry));
        return true;
    }

    // Removes every prepared file; no installed file was touched.
    bool abandon_prepared() {
        std::size_t removed = 0;
        for (const auto& entry : entries_)
            if (restorer_.remove_if_there(entry.prepared)) ++removed;
        ports_.record.add({u"prepare", u"failed",
                           decimal(removed) + u" of " + decimal(entries_.size()) + u" prepared files removed"});
        return false;
    }

    // The old file renamed aside as the backup, the prepared one into its place, the journal told.
    bool swap(const JournalEntry& entry, const std::u16string& progress) {
        // Stands for the first rename when there is no old file to move, so that the second still
        // runs and at least one try is recorded.
        Attempt aside{.done = true, .tries = 1};
        if (!entry.backup.empty())
            aside = with_retries([&] { ports_.files.rename(entry.target, entry.backup); }, ports_.waiter);
        // Takes over the first rename's result: if that failed, the second is not tried and its
        // reason is the one recorded below.
        Attempt in_place = aside;
        if (aside.done)
            in_place = with_retries([&] { ports_.files.rename(entry.prepared, entry.target); }, ports_.waiter);
        const int tries = std::max(aside.tries, in_place.tries);
        if (!in_place.done) {
            ports_.record.add({u"line", decimal(entry.line), entry.path, u"failed", decimal(tries), in_place.reason});
            return false;
        }
        ports_.record.add({u"line", decimal(entry.line), entry.path, u"replaced", decimal(tries)});
        // Told after both renames. A run cut off just before this leaves a journal that counts one
        // swap too few, which does no harm because restore looks at the files and not at the
        // count.
        const Attempt told = with_retries([&] { ports_.files.append_to_journal(journal_, progress); }, ports_.waiter);
        if (!told.done) ports_.record.add({u"journal", u"not written", decimal(told.tries), told.reason});
        // A swap that the journal does not know of counts as failed. For the last entry the
        // journal would otherwise never say that the update is whole, and the next start would
        // undo it.
        return told.done;
    }

    bool undo() {
        // Covers all entries, also those not swapped yet; for them restore only clears away the
        // prepared file.
        if (!restorer_.restore_all(entries_)) {
            const JournalEntry& entry = *restorer_.failed_entry();
            ports_.record.add({u"undo", u"incomplete", decimal(entry.line), entry.path, restorer_.failure(),
                               u"journal kept for the next start"});
            return false;
        }
        // Removed only once every file is back, since until then it is what a later start would
        // work from.
        if (!restorer_.step([&] { ports_.files.remove(journal_); }))
            ports_.record.add({u"journal", u"kept", restorer_.failure()});
        ports_.record.add({u"undo", u"done", decimal(restorer_.put_back()) + u" files put back"});
        return false;
    }

    const std::u16string& app_path_;
    const std::u16string journal_;
    const UpdatePorts& ports_;
    Restorer restorer_;
    std::vector<JournalEntry> entries_;
};

// Every name in a journal lies in the program folder, beside its target: a journal of another
// form is not followed.
bool is_confined(const Journal& journal, const std::u16string& app_path) {
    return std::all_of(journal.files.begin(), journal.files.end(), [&](const JournalEntry& entry) {
        const auto beside = [&](const std::u16string& name) {
            // A name is the target's path, then ".~", then at least one more character. For a
            // target of 10 characters it needs 13 or more, the first 10 equal apart from case.
            return name.size() > entry.target.size() + 2 &&
                   same_path(name.substr(0, entry.target.size()), entry.target) &&
                   name.substr(entry.target.size(), 2) == u".~";
        };
        return lies_inside_folder(entry.target, app_path) && beside(entry.prepared) &&
               (entry.backup.empty() || beside(entry.backup));
    });
}

// Gives every failed recovery the same form: "recovery", "failed", the caller's fields, "journal
// kept".
Recovery recovery_failed(const UpdatePorts& ports, std::vector<std::u16string> fields) {
    fields.insert(fields.begin(), {u"recovery", u"failed"});
    fields.push_back(u"journal kept");
    ports.record.add(fields);
    return Recovery::Failed;
}

}  // namespace

// True means that all files are the new ones. False covers a refusal, a completed undo and an
// incomplete one; the last leaves its journal for recover_interrupted_update.
bool replace_all_or_nothing(const std::u16string& app_path, const std::vector<UpdateItem>& items,
                            const UpdatePorts& ports) {
    AllOrNothingUpdate update(app_path, ports);
    return update.prepare(items) && update.commit();
}

Recovery recover_interrupted_update(const std::u16string& app_path, const UpdatePorts& ports,
                                    const std::function<void()>& before_touching) {
    const std::u16string journal_file = journal_path(app_path);
    // Stays empty when there is no journal. One without lines is a different case and goes on to
    // the parser.
    std::optional<std::vector<std::u16string>> lines;
    const Attempt read = with_retries([&] { lines = ports.files.read_journal(journal_file); }, ports.waiter);
    if (!read.done) return recovery_failed(ports, {journal_file, read.reason});
    if (!lines) return Recovery::NothingToDo;
    const auto journal = parse_journal(*lines);
    if (!journal || !is_confined(*journal, app_path))
        return recovery_failed(ports, {journal_file, u"not a journal of this updater"});

    // Called only once the journal has been accepted, so a start with nothing to recover, or with
    // a journal that is not followed, does not trigger it.
    before_touching();
    Restorer restorer(app_path, ports);
    const auto count = decimal(journal->swapped) + u" of " + decimal(journal->files.size()) + u" files swapped";
    // After the first failure each && skips what remains, the journal's removal included, so the
    // next start finds it and can try again.
    bool set_right = true;
    // The whole mark alone decides the direction: with it only the backups are left to clear,
    // without it everything goes back, however many files were swapped. The count serves the
    // record only.
    if (journal->whole) {
        for (const auto& entry : journal->files)
            set_right = set_right && restorer.remove_backup(entry, Restorer::Known::Perhaps);
    } else {
        set_right = restorer.restore_all(journal->files);
    }
    set_right = set_right && restorer.step([&] { ports.files.remove(journal_file); });
    if (!set_right) return recovery_failed(ports, {journal_file, restorer.failure()});
    ports.record.add({u"recovery", journal->whole ? u"finished" : u"undone", count});
    return journal->whole ? Recovery::Finished : Recovery::Undone;
}

}  // namespace updater
