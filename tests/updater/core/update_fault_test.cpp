// An update stopped at each of its file operations in turn: by a failure, by a disk that fails
// from then on, or by the process dying there. Afterwards, or after the next start has set the
// folder right, the folder holds wholly the old version or wholly the new one, nothing beside.
#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "common/utf.h"
#include "memory_files.h"
#include "updater/core/all_or_nothing_update.h"
#include "updater/core/update_journal.h"
#include "updater/core/update_run.h"

namespace {

using namespace updater;
using updater_tests::Died;
using updater_tests::Fault;
using updater_tests::MemoryFiles;

const std::u16string kApp = u"C:\\Q\\";
const std::u16string kJournal = kApp + std::u16string(kJournalFile);
using Folder = std::map<std::u16string, std::string>;

// Every port but the files: an index of three lines (two installed files, one new one), and
// nothing else to see.
class QuietPorts : public IndexReader,
                   public ProcessStopper,
                   public Waiter,
                   public UpdateView,
                   public Launcher,
                   public UpdateRecord {
public:
    explicit QuietPorts(MemoryFiles& files) : files_(files) {}
    UpdatePorts ports() { return {*this, *this, *this, files_, *this, *this, *this}; }

    bool exists(const std::u16string&) override { return true; }
    std::vector<std::u16string> read_lines(const std::u16string&) override {
        return {u"a.txt\t1", u"sub\\b.txt\t2", u"c.txt\t3"};
    }
    void stop_by_name(std::u16string_view) override {}
    std::vector<StoppedProcess> wait_until_stopped() override { return {}; }
    void delay(std::uint32_t) override {}
    void handle_pending_messages() override {}
    void show_hint(std::u16string_view) override {}
    void show_message(std::u16string_view) override {}
    void close() override {}
    void launch(const std::u16string&) override {}
    void add(const std::vector<std::u16string>& fields) override {
        std::string line;
        for (const auto& field : fields) line += (line.empty() ? "" : " | ") + text::utf16_to_utf8(field);
        record.push_back(line);
    }
    std::vector<std::string> record;

private:
    MemoryFiles& files_;
};

MemoryFiles old_install() {
    MemoryFiles files;
    files.folders = {kApp, kApp + u"sub\\", kApp + u"NetUpdate\\", kApp + u"NetUpdate\\sub\\"};
    files.files = {{kApp + u"a.txt", "old a"},
                   {kApp + u"sub\\b.txt", "old b"},
                   {kApp + u"Kestrow.exe", "updater"},
                   {kApp + u"NetUpdate\\a.txt", "new a"},
                   {kApp + u"NetUpdate\\sub\\b.txt", "new b"},
                   {kApp + u"NetUpdate\\c.txt", "new c"}};
    return files;
}

Folder new_install() {
    Folder folder = old_install().files;
    folder[kApp + u"a.txt"] = "new a";
    folder[kApp + u"sub\\b.txt"] = "new b";
    folder[kApp + u"c.txt"] = "new c";
    return folder;
}

int operations_of_a_whole_update() {
    MemoryFiles files = old_install();
    QuietPorts quiet(files);
    run_update(kApp, quiet.ports());
    return files.operations;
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
    for (const auto& [path, bytes] : folder) out += text::utf16_to_utf8(path) + " = " + bytes + "\n";
    return out;
}

// The installed files without the names an update leaves beside them.
Folder without_leftovers(const MemoryFiles& files) {
    Folder folder;
    for (const auto& [path, bytes] : files.files)
        if (!is_update_leftover(path.substr(path.rfind(u'\\') + 1)) && path != kJournal) folder[path] = bytes;
    return folder;
}

class StoppedUpdate : public testing::TestWithParam<Stop> {};

TEST_P(StoppedUpdate, LeavesTheOldOrTheNewVersionWholeAndTheNextStartNothingBeside) {
    const Folder old_folder = old_install().files;
    const Folder new_folder = new_install();
    MemoryFiles files = old_install();
    files.fault = GetParam().fault;
    files.fault_at = GetParam().at;
    QuietPorts first(files);
    std::optional<UpdateOutcome> outcome;
    try {
        outcome = run_update(kApp, first.ports());
    } catch (const Died&) {
    }
    EXPECT_EQ(outcome.has_value(), GetParam().fault != Fault::Die);
    // A failure that the undo could get past leaves a whole version; only a hidden file that could
    // not be removed, or the journal, may wait for the next start.
    if (GetParam().fault == Fault::FailOnce) {
        const Folder after = without_leftovers(files);
        EXPECT_TRUE(after == (outcome == UpdateOutcome::Completed ? new_folder : old_folder)) << shown(after);
        for (const auto& [path, bytes] : files.files) {
            if (!without_leftovers(files).count(path) && path != kJournal) {
                EXPECT_TRUE(files.hidden.count(path)) << text::utf16_to_utf8(path);
            }
        }
    }

    // The next start, on a disk that works again.
    files.fault = Fault::None;
    QuietPorts next(files);
    const Recovery recovery = recover_interrupted_update(kApp, next.ports(), [] {});
    files.remove_leftovers(kApp);
    ASSERT_NE(recovery, Recovery::Failed) << testing::PrintToString(next.record);
    if (recovery == Recovery::Undone) {
        EXPECT_TRUE(files.files == old_folder) << shown(files.files);
    } else if (recovery == Recovery::Finished) {
        EXPECT_TRUE(files.files == new_folder) << shown(files.files);
    }
    EXPECT_TRUE(files.files == old_folder || files.files == new_folder) << shown(files.files);
    EXPECT_TRUE(files.hidden.empty());
    if (outcome == UpdateOutcome::CopyFailed) {
        EXPECT_TRUE(files.files == old_folder) << shown(files.files);
    }

    // And its run then applies the update whole.
    EXPECT_EQ(run_update(kApp, next.ports()), UpdateOutcome::Completed);
    EXPECT_TRUE(files.files == new_folder) << shown(files.files);
}

INSTANTIATE_TEST_SUITE_P(EveryOperation, StoppedUpdate, testing::ValuesIn(every_stop()));

// A killed updater's last journal line may be cut short; the lines before it hold.
TEST(UpdateJournal, ReadsBackWhatWasWrittenAndTakesATornLastLineAsNotWritten) {
    const std::vector<JournalEntry> entries{
        {1, u"a.txt", u"C:\\Q\\a.txt", u"C:\\Q\\a.txt.~7-1.new", u"C:\\Q\\a.txt.~7-1.old"},
        {2, u"c.txt", u"C:\\Q\\c.txt", u"C:\\Q\\c.txt.~7-2.new", u""}};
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
    }
    EXPECT_FALSE(parse_journal({}));
    EXPECT_FALSE(parse_journal({lines[0]}));
    EXPECT_FALSE(parse_journal({u"Other journal", lines[1]}));
}

// A journal that does not keep to the program folder, or that cannot be read, is not followed:
// the folder is not touched and the update does not run.
TEST(Recovery, JournalOfAnotherFormIsNotFollowed) {
    const std::vector<std::vector<std::u16string>> journals{
        journal_lines({{1, u"x", u"C:\\Windows\\x.dll", u"C:\\Windows\\x.dll.~7-1.new", u""}}),
        journal_lines({{1, u"a.txt", u"C:\\Q\\a.txt", u"C:\\Q\\b.txt", u""}}),
        {u"Kestrow update journal 1", u"something else"},
    };
    for (const auto& lines : journals) {
        MemoryFiles files = old_install();
        std::string bytes;
        for (const auto& line : lines) bytes += text::utf16_to_utf8(line) + "\n";
        files.files[kJournal] = bytes;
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

}  // namespace
