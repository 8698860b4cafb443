// An update stopped at each of its file operations in turn: by a failure, by a disk that fails
// from then on, or by the process dying there. Afterwards, or after the next start has set the
// folder right, the folder holds wholly the old version or wholly the new one, nothing beside;
// and at no moment is an installed file's name absent, but the running updater's between its two
// renames.
#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "common/utf.h"
#include "tests/updater/replacement/core/memory_file_system.h"
#include "tests/updater/run/core/ports_but_the_files.h"
#include "updater/replacement/core/all_or_nothing_update.h"
#include "updater/replacement/core/update_journal.h"
#include "updater/run/core/update_run.h"

namespace {

using namespace updater;
using updater_tests::Died;
using updater_tests::Fault;
using updater_tests::MemoryFileSystem;

const std::u16string kApp = u"C:\\Q\\";
using Folder = std::map<std::u16string, std::string>;

std::string utf8(std::u16string_view text) { return text::utf16_to_utf8(text); }

// Every port but the files: an index of four lines (two installed files, one new one and the
// updater itself), and nothing else to see.
class QuietPorts : public updater_tests::PortsButTheFiles {
public:
    explicit QuietPorts(MemoryFileSystem& files) : files_(files) {}
    UpdatePorts ports() { return ports_with(files_); }

    bool exists(const std::u16string&) override { return true; }
    std::vector<std::u16string> read_lines(const std::u16string&) override {
        return {u"a.txt\t1", u"sub\\b.txt\t2", u"c.txt\t3", u"Kestrow.exe\t4"};
    }
    void stop_by_name(std::u16string_view) override {}
    std::vector<StoppedProcess> wait_until_stopped() override { return {}; }
    void delay(std::uint32_t) override {}
    void handle_pending_messages() override {}
    void show_hint(std::u16string_view) override {}
    void show_message(std::u16string_view) override {}
    void close() override {}
    void launch(const std::u16string&) override {}
    void add() override { logon_entry = true; }
    void remove() override { logon_entry = false; }

    bool logon_entry = false;

private:
    MemoryFileSystem& files_;
};

MemoryFileSystem old_install(const std::u16string& app = kApp) {
    MemoryFileSystem files;
    files.shown_as_base = app;
    files.folders = {app, app + u"sub\\", app + u"NetUpdate\\", app + u"NetUpdate\\sub\\"};
    files.files = {{app + u"a.txt", "old a"},
                   {app + u"sub\\b.txt", "old b"},
                   {app + u"Kestrow.exe", "old updater"},
                   {app + u"NetUpdate\\a.txt", "new a"},
                   {app + u"NetUpdate\\sub\\b.txt", "new b"},
                   {app + u"NetUpdate\\c.txt", "new c"},
                   {app + u"NetUpdate\\Kestrow.exe", "new updater"}};
    files.run(app + u"Kestrow.exe");
    return files;
}

Folder new_install(const std::u16string& app = kApp) {
    Folder folder = old_install(app).files;
    folder[app + u"a.txt"] = "new a";
    folder[app + u"sub\\b.txt"] = "new b";
    folder[app + u"c.txt"] = "new c";
    folder[app + u"Kestrow.exe"] = "new updater";
    return folder;
}

// The next start of the updater: another process, running the updater's file as it is now.
void start_again(MemoryFileSystem& files, const std::u16string& app = kApp) {
    files.fault = Fault::None;
    files.pid = MemoryFileSystem::kProcessId + 1;
    files.run(app + u"Kestrow.exe");
}

std::vector<std::string> operations_of_a_whole_update_in_order() {
    MemoryFileSystem files = old_install();
    QuietPorts quiet(files);
    run_update(kApp, quiet.ports());
    return files.log;
}

int operations_of_a_whole_update() { return static_cast<int>(operations_of_a_whole_update_in_order().size()); }

// The number of an operation of a whole update, from 1.
int operation_number(const std::string& operation) {
    const auto log = operations_of_a_whole_update_in_order();
    return static_cast<int>(std::find(log.begin(), log.end(), operation) - log.begin()) + 1;
}

struct Stop {
    Fault fault;
    int at;
};

void PrintTo(const Stop& stop, std::ostream* out) {
    const char* names[] = {"none", "fails once", "fails from then on", "dies"};
    *out << names[static_cast<int>(stop.fault)] << " at operation " << stop.at;
}

std::vector<Stop> every_stop() {
    std::vector<Stop> stops;
    for (const Fault fault : {Fault::FailOnce, Fault::FailFromThenOn, Fault::Die})
        for (int at = 1; at <= operations_of_a_whole_update(); ++at) stops.push_back({fault, at});
    return stops;
}

std::string shown(const Folder& folder) {
    std::string out;
    for (const auto& [path, bytes] : folder) out += utf8(path) + " = " + bytes + "\n";
    return out;
}

bool is_leftover(const std::u16string& path, const std::u16string& app) {
    return is_update_leftover(path.substr(path.rfind(u'\\') + 1)) || path == app + std::u16string(kJournalFile);
}

// The installed files without the names an update leaves beside them.
Folder without_leftovers(const MemoryFileSystem& files, const std::u16string& app = kApp) {
    Folder folder;
    for (const auto& [path, bytes] : files.files)
        if (!is_leftover(path, app)) folder[path] = bytes;
    return folder;
}

// What may stay beside the files once a start has set them right: the running updater's own
// file, hidden, which the next start removes.
void expect_nothing_beside_but_the_running_updater(MemoryFileSystem& files) {
    for (const auto& [path, bytes] : files.files) {
        if (!is_leftover(path, kApp)) continue;
        EXPECT_TRUE(files.is_running(path)) << utf8(path);
        EXPECT_TRUE(files.hidden.count(path)) << utf8(path);
    }
}

// Before each operation, every installed file's name that is absent.
struct AbsentName {
    int operation;
    std::string name;
    bool between_the_updaters_renames;
};

void watch_installed_names(MemoryFileSystem& files, std::vector<AbsentName>& absent) {
    const std::vector<std::u16string> names{u"a.txt", u"sub\\b.txt", u"Kestrow.exe"};
    files.before_each = [&files, &absent, names] {
        for (const auto& name : names) {
            if (files.files.count(kApp + name)) continue;
            // This operation renames into the updater's name, and so did every one back to its
            // rename aside.
            bool between = false;
            for (auto at = files.log.rbegin(); at != files.log.rend(); ++at) {
                if (at != files.log.rbegin() && at->starts_with("rename Kestrow.exe -> ")) {
                    between = true;
                    break;
                }
                if (!at->starts_with("rename ") || !at->ends_with(" -> Kestrow.exe")) break;
            }
            absent.push_back({files.operations, utf8(name), between});
        }
    };
}

class StoppedUpdate : public testing::TestWithParam<Stop> {};

TEST_P(StoppedUpdate, LeavesTheOldOrTheNewVersionWholeEveryNamePresentAndTheNextStartNothingBeside) {
    const Folder old_folder = old_install().files;
    const Folder new_folder = new_install();
    MemoryFileSystem files = old_install();
    std::vector<AbsentName> absent;
    watch_installed_names(files, absent);
    files.fault = GetParam().fault;
    files.fault_at = GetParam().at;
    QuietPorts first(files);
    std::optional<UpdateOutcome> outcome;
    try {
        outcome = run_update(kApp, first.ports());
    } catch (const Died&) {
    }
    EXPECT_EQ(outcome.has_value(), GetParam().fault != Fault::Die);
    const std::string stopped_at = files.log.at(static_cast<std::size_t>(GetParam().at) - 1);
    // A failure that the undo could get past leaves a whole version; only a file that could not
    // be removed (hidden, or recorded as kept), or the journal, may wait for the next start.
    if (GetParam().fault == Fault::FailOnce) {
        const Folder after = without_leftovers(files);
        EXPECT_TRUE(after == (outcome == UpdateOutcome::Completed ? new_folder : old_folder)) << shown(after);
        const bool kept = std::any_of(first.record.begin(), first.record.end(), [](const std::string& line) {
            return line.find(" | backup kept | ") != std::string::npos;
        });
        for (const auto& [path, bytes] : files.files)
            if (is_leftover(path, kApp) && path != kApp + std::u16string(kJournalFile)) {
                EXPECT_TRUE(files.hidden.count(path) || kept) << utf8(path);
            }
    }
    // The logon entry is there whenever a journal is, and once the run has ended whole or undone
    // it is gone.
    const bool journal_left = files.files.count(kApp + std::u16string(kJournalFile)) > 0;
    if (journal_left) {
        EXPECT_TRUE(first.logon_entry);
    }
    if (outcome && !journal_left) {
        EXPECT_FALSE(first.logon_entry);
    }

    // The next start, on a disk that works again.
    start_again(files);
    QuietPorts next(files);
    next.logon_entry = first.logon_entry;
    const Recovery recovery = recover_interrupted_update(kApp, next.ports(), [] {});
    files.remove_leftovers(kApp);
    ASSERT_NE(recovery, Recovery::Failed) << testing::PrintToString(next.record);
    EXPECT_FALSE(next.logon_entry);
    const Folder after_recovery = without_leftovers(files);
    if (recovery == Recovery::Undone || outcome == UpdateOutcome::CopyFailed) {
        EXPECT_TRUE(after_recovery == old_folder) << shown(after_recovery);
    } else if (recovery == Recovery::Finished) {
        EXPECT_TRUE(after_recovery == new_folder) << shown(after_recovery);
    }
    EXPECT_TRUE(after_recovery == old_folder || after_recovery == new_folder) << shown(after_recovery);
    expect_nothing_beside_but_the_running_updater(files);

    // And its run then applies the update whole.
    EXPECT_EQ(run_update(kApp, next.ports()), UpdateOutcome::Completed);
    EXPECT_TRUE(without_leftovers(files) == new_folder) << shown(files.files);
    expect_nothing_beside_but_the_running_updater(files);
    EXPECT_FALSE(next.logon_entry);

    // The updater's name is absent only between its two renames, or after a stop right there
    // until the next start puts it back; every other installed name is never absent.
    const bool stopped_between = stopped_at.ends_with(" -> Kestrow.exe") && GetParam().fault != Fault::FailOnce;
    for (const auto& moment : absent) {
        const bool allowed = moment.name == "Kestrow.exe" && (moment.between_the_updaters_renames ||
                                                              (stopped_between && moment.operation >= GetParam().at));
        EXPECT_TRUE(allowed) << moment.name << " absent before operation " << moment.operation << ": "
                             << files.log.at(static_cast<std::size_t>(moment.operation) - 1);
    }
}

INSTANTIATE_TEST_SUITE_P(EveryOperation, StoppedUpdate, testing::ValuesIn(every_stop()));

// Where the volume refuses hard links, a backup is a flushed copy; a copy in the making never
// carries the backup's name.
TEST(StoppedUpdateWithoutHardLinks, LeavesTheOldOrTheNewVersionWhole) {
    for (int at = 1; at <= operations_of_a_whole_update(); ++at) {
        SCOPED_TRACE("dies at operation " + std::to_string(at));
        MemoryFileSystem files = old_install();
        files.hard_links_refused = true;
        files.fault = Fault::Die;
        files.fault_at = at;
        QuietPorts first(files);
        try {
            run_update(kApp, first.ports());
        } catch (const Died&) {
        }
        start_again(files);
        QuietPorts next(files);
        ASSERT_NE(recover_interrupted_update(kApp, next.ports(), [] {}), Recovery::Failed);
        const Folder after = without_leftovers(files);
        EXPECT_TRUE(after == old_install().files || after == new_install()) << shown(after);
        EXPECT_EQ(run_update(kApp, next.ports()), UpdateOutcome::Completed);
        EXPECT_TRUE(without_leftovers(files) == new_install()) << shown(files.files);
    }
}

// One program folder under several spellings, as Windows reaches it: the long path, its short
// form, another case, a mapped drive and its UNC path.
const std::u16string kLong = u"C:\\Program Files (x86)\\Qüill\\";
const std::vector<std::pair<std::u16string, std::u16string>> kSpellings{{u"C:\\PROGRA~2\\QLL~1\\", kLong},
                                                                        {u"c:\\PROGRAM FILES (X86)\\QÜILL\\", kLong},
                                                                        {u"Z:\\Qüill\\", kLong},
                                                                        {u"\\\\server\\share\\Qüill\\", kLong}};

struct Spelling {
    const char* name;
    std::u16string written;    // the folder as the update's start spelled it
    std::u16string recovered;  // and the next start
};

void PrintTo(const Spelling& spelling, std::ostream* out) { *out << spelling.name; }

class SpelledRecovery : public testing::TestWithParam<Spelling> {};

// Killed at each operation under one spelling, the update is set right under the other.
TEST_P(SpelledRecovery, JournalWrittenUnderOneSpellingIsFollowedUnderAnother) {
    for (int at = 1; at <= operations_of_a_whole_update(); ++at) {
        SCOPED_TRACE("dies at operation " + std::to_string(at));
        MemoryFileSystem files = old_install(kLong);
        files.spellings = kSpellings;
        files.fault = Fault::Die;
        files.fault_at = at;
        QuietPorts first(files);
        try {
            run_update(GetParam().written, first.ports());
        } catch (const Died&) {
        }
        start_again(files, kLong);
        QuietPorts next(files);
        ASSERT_NE(recover_interrupted_update(GetParam().recovered, next.ports(), [] {}), Recovery::Failed)
            << testing::PrintToString(next.record);
        const Folder after = without_leftovers(files, kLong);
        EXPECT_TRUE(after == old_install(kLong).files || after == new_install(kLong)) << shown(after);
        EXPECT_EQ(run_update(GetParam().recovered, next.ports()), UpdateOutcome::Completed);
        EXPECT_TRUE(without_leftovers(files, kLong) == new_install(kLong)) << shown(files.files);
    }
}

INSTANTIATE_TEST_SUITE_P(Spellings, SpelledRecovery,
                         testing::Values(Spelling{"LongThenShort", kLong, u"C:\\PROGRA~2\\QLL~1\\"},
                                         Spelling{"ShortThenLong", u"C:\\PROGRA~2\\QLL~1\\", kLong},
                                         Spelling{"OtherCase", kLong, u"c:\\PROGRAM FILES (X86)\\QÜILL\\"},
                                         Spelling{"DriveThenUnc", u"Z:\\Qüill\\", u"\\\\server\\share\\Qüill\\"},
                                         Spelling{"UncThenDrive", u"\\\\server\\share\\Qüill\\", u"Z:\\Qüill\\"}),
                         [](const testing::TestParamInfo<Spelling>& param_info) {
                             return std::string(param_info.param.name);
                         });

// A killed updater's last journal line may be cut short; the lines before it hold.
TEST(UpdateJournal, ReadsBackWhatWasWrittenAndTakesATornLastLineAsNotWritten) {
    const std::vector<JournalEntry> entries{{1, u"a.txt", u"a.txt", u"a.txt.~7-1.new", u"a.txt.~7-1.old"},
                                            {2, u"c.txt", u"c.txt", u"c.txt.~7-2.new", u""}};
    auto lines = journal_lines(entries);
    struct Case {
        std::vector<std::u16string> progress;
        std::optional<std::size_t> swapped;  // nothing: not a journal
        bool whole;
    };
    const Case cases[] = {
        {{}, 0, false},
        {{swapped_line(1)}, 1, false},
        {{swapped_line(1), u"swap"}, 1, false},
        {{swapped_line(1), whole_line()}, 2, true},
        {{swapped_line(1), u"who"}, 1, false},
        {{u"swapped\t9"}, 0, false},                 // a last line out of range counts as torn
        {{u"garbage", swapped_line(1)}, {}, false},  // but not a line in the middle
        // Progress only goes forward, and nothing follows "whole".
        {{swapped_line(1), swapped_line(0), swapped_line(1)}, {}, false},
        {{swapped_line(1), whole_line(), swapped_line(1), u"who"}, {}, false},
        {{swapped_line(1), whole_line(), swapped_line(1)}, 2, true},  // torn last line
    };
    for (const auto& c : cases) {
        auto all = lines;
        all.insert(all.end(), c.progress.begin(), c.progress.end());
        const auto journal = parse_journal(all);
        ASSERT_EQ(journal.has_value(), c.swapped.has_value()) << testing::PrintToString(all);
        if (!journal) continue;
        EXPECT_EQ(journal->swapped, *c.swapped);
        EXPECT_EQ(journal->whole, c.whole);
        ASSERT_EQ(journal->files.size(), 2u);
        EXPECT_EQ(journal->files[0].backup, entries[0].backup);
        EXPECT_EQ(journal->files[1].backup, u"");
        EXPECT_EQ(journal->files[1].prepared, entries[1].prepared);
        EXPECT_TRUE(keeps_to_its_folder(*journal));
    }
    EXPECT_FALSE(parse_journal({}));
    EXPECT_FALSE(parse_journal({lines[0]}));
    EXPECT_FALSE(parse_journal({u"Other journal", lines[1]}));
}

std::string bytes_of(const std::vector<std::u16string>& lines) {
    std::string bytes;
    for (const auto& line : lines) bytes += utf8(line) + "\n";
    return bytes;
}

// A journal that does not keep to the program folder, or that cannot be read, is not followed:
// the folder is not touched and the update does not run.
TEST(Recovery, JournalOfAnotherFormIsNotFollowed) {
    const std::vector<std::vector<std::u16string>> journals{
        journal_lines({{1, u"x", u"..\\Windows\\x.dll", u"..\\Windows\\x.dll.~7-1.new", u""}}),
        journal_lines({{1, u"x", u"C:\\Windows\\x.dll", u"C:\\Windows\\x.dll.~7-1.new", u""}}),
        journal_lines({{1, u"a.txt", u"a.txt", u"b.txt", u""}}),
        journal_lines({{1, u"a.txt", u"a.txt", u"a.txt.~7-1.new", u"a.txt.~7-1.bak"}}),
        journal_lines({{1, u"a.txt", u"a.txt", u"a.txt.~7-1.new", u"a.txt.~/../../Windows/x.~7-1.old"}}),
        journal_lines({{1, u"sub", u"sub\\.", u"sub\\..~7-1.new", u""}}),
        {u"Kestrow update journal 1", u"file\t1\tx\tC:\\Windows\\x.dll\tC:\\Windows\\x.dll.~7-1.new\t"},
        {u"Kestrow update journal 2", u"something else"},
    };
    for (const auto& lines : journals) {
        MemoryFileSystem files = old_install();
        files.files[kApp + std::u16string(kJournalFile)] = bytes_of(lines);
        const Folder before = files.files;
        QuietPorts ports(files);
        bool stopped = false;
        EXPECT_EQ(run_update(kApp, ports.ports()), UpdateOutcome::RecoveryFailed);
        EXPECT_EQ(recover_interrupted_update(kApp, ports.ports(), [&] { stopped = true; }), Recovery::Failed);
        EXPECT_FALSE(stopped);
        EXPECT_TRUE(files.files == before) << shown(files.files);
        ASSERT_FALSE(ports.record.empty());
        EXPECT_TRUE(ports.record[0].starts_with("recovery | failed | C:\\Q\\KestrowUpdate.journal | "))
            << ports.record[0];
    }
}

// An earlier updater wrote full paths: where they lie in the folder as this start spells it, its
// journal is followed.
TEST(Recovery, EarlierJournalOfFullPathsIsFollowed) {
    MemoryFileSystem files = old_install();
    files.files[kApp + u"a.txt.~5-1.old"] = "old a";
    files.files[kApp + u"a.txt"] = "new a";
    files.files[kApp + std::u16string(kJournalFile)] = bytes_of(
        {u"Kestrow update journal 1", u"file\t1\ta.txt\tc:\\q\\a.txt\tc:\\q\\a.txt.~5-1.new\tc:\\q\\a.txt.~5-1.old",
         u"file\t2\tc.txt\tc:\\q\\c.txt\tc:\\q\\c.txt.~5-2.new\t", u"swapped\t1"});
    QuietPorts ports(files);
    EXPECT_EQ(recover_interrupted_update(kApp, ports.ports(), [] {}), Recovery::Undone);
    EXPECT_TRUE(files.files == old_install().files) << shown(files.files);
    EXPECT_EQ(ports.record, std::vector<std::string>{"recovery | undone | 1 of 2 files swapped"});
}

// A whole update whose backups are gone already, the running updater's among them (removed by a
// start that was then ended, or by hand): only the journal is left to remove.
TEST(Recovery, WholeJournalWhoseBackupsAreGoneIsFinished) {
    MemoryFileSystem files = old_install();
    for (const auto& [path, bytes] : new_install()) files.files[path] = bytes;
    files.files[kApp + std::u16string(kJournalFile)] = bytes_of(
        journal_lines({{1, u"a.txt", u"a.txt", u"a.txt.~7-1.new", u"a.txt.~7-1.old"},
                       {2, u"Kestrow.exe", u"Kestrow.exe", u"Kestrow.exe.~7-2.new", u"Kestrow.exe.~7-aside.old"}}));
    files.files[kApp + std::u16string(kJournalFile)] += "whole\n";
    QuietPorts ports(files);
    ports.logon_entry = true;
    EXPECT_EQ(recover_interrupted_update(kApp, ports.ports(), [] {}), Recovery::Finished);
    EXPECT_TRUE(files.files == new_install()) << shown(files.files);
    EXPECT_TRUE(files.hidden.empty());
    EXPECT_FALSE(ports.logon_entry);
    EXPECT_EQ(ports.record, std::vector<std::string>{"recovery | finished | 2 of 2 files swapped"});
}

// Started at logon by the entry of an update that was ended midway: the folder is set right and
// the entry removed, nothing is shown and nothing started; without a journal only the entry goes.
TEST(LogonRecovery, SetsTheFolderRightRemovesTheEntryAndShowsAndStartsNothing) {
    class Watched : public QuietPorts {
    public:
        using QuietPorts::QuietPorts;
        void show_message(std::u16string_view) override { ++shown; }
        void launch(const std::u16string&) override { ++launched; }
        int shown = 0, launched = 0;
    };
    for (const bool interrupted : {true, false}) {
        MemoryFileSystem files = old_install();
        if (interrupted) {
            files.fault = Fault::Die;
            files.fault_at = operation_number("replace sub\\b.txt.~7-2.new -> sub\\b.txt");
            QuietPorts first(files);
            EXPECT_THROW(run_update(kApp, first.ports()), Died);
            ASSERT_TRUE(first.logon_entry);
            ASSERT_EQ(files.files[kApp + u"a.txt"], "new a") << testing::PrintToString(files.log);
            ASSERT_EQ(files.files[kApp + u"sub\\b.txt"], "old b");
        }
        start_again(files);
        Watched logon(files);
        logon.logon_entry = true;
        EXPECT_TRUE(recover_at_logon(kApp, logon.ports()));
        EXPECT_TRUE(files.files == old_install().files) << shown(files.files);
        EXPECT_FALSE(logon.logon_entry);
        EXPECT_EQ(logon.shown, 0);
        EXPECT_EQ(logon.launched, 0);
        const std::vector<std::string> set_right{"start | C:\\Q\\ | logon recovery",
                                                 "recovery | undone | 1 of 4 files swapped",
                                                 "end | set right | nothing started"};
        const std::vector<std::string> nothing{"start | C:\\Q\\ | logon recovery",
                                               "end | nothing to do | nothing started"};
        EXPECT_EQ(logon.record, interrupted ? set_right : nothing);
    }
}

// A journal that cannot be followed: the failure message, the entry and the journal kept.
TEST(LogonRecovery, ThatFailsShowsTheFailureMessageAndKeepsTheEntry) {
    class Watched : public QuietPorts {
    public:
        using QuietPorts::QuietPorts;
        void show_message(std::u16string_view text) override { messages.push_back(utf8(text)); }
        std::vector<std::string> messages;
    };
    MemoryFileSystem files = old_install();
    files.files[kApp + std::u16string(kJournalFile)] = "Kestrow update journal 2\nsomething else\n";
    const Folder before = files.files;
    Watched logon(files);
    logon.logon_entry = true;
    EXPECT_FALSE(recover_at_logon(kApp, logon.ports()));
    EXPECT_TRUE(files.files == before);
    EXPECT_TRUE(logon.logon_entry);
    EXPECT_EQ(logon.messages, std::vector<std::string>{"更新文件失败！\r你可以尝试以管理员身份运行主程序之后再升级！"});
    EXPECT_EQ(logon.record.back(), "end | failed | nothing started");
}

}  // namespace
