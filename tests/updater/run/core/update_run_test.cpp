#include "updater/run/core/update_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/utf.h"
#include "tests/updater/replacement/core/memory_file_system.h"
#include "tests/updater/run/core/ports_but_the_files.h"

namespace {

using namespace updater;

const std::u16string kApp = u"C:\\Quillora\\";

std::string utf8(std::u16string_view text) { return text::utf16_to_utf8(text); }

// Records every port call as one line, in order; the logon entry's in the file log, to show its
// place among the file operations.
class RecordingPorts : public updater_tests::PortsButTheFiles {
public:
    std::optional<std::vector<std::u16string>> index_lines;  // nothing: no index file
    int index_locked = 0;                                    // reads refused as locked (-1: for good)
    bool index_broken = false;                               // reads fail for good, not as locked
    updater_tests::MemoryFileSystem files;                   // the program folder, staged copies too
    bool launch_fails = false;                               // launch() throws
    std::vector<StoppedProcess> stopped;                     // what wait_until_stopped() gives
    std::vector<std::string> calls;
    int pending_handled = 0;

    RecordingPorts() {
        files.shown_as_base = kApp;
        for (const auto* folder : {u"", u"sub\\", u"NetUpdate\\", u"NetUpdate\\sub\\"})
            files.folders.insert(kApp + folder);
    }
    // An installed file and its staged copy.
    void install(const std::u16string& path) {
        files.files[kApp + path] = "old " + utf8(path);
        files.files[kApp + u"NetUpdate\\" + path] = "new " + utf8(path);
    }
    UpdatePorts ports() { return ports_with(files); }

    bool exists(const std::u16string& path) override {
        calls.push_back("exists " + utf8(path));
        return index_lines.has_value();
    }
    std::vector<std::u16string> read_lines(const std::u16string& path) override {
        calls.push_back("read " + utf8(path));
        if (index_broken) throw std::runtime_error("cannot decode");
        if (index_locked != 0) {
            --index_locked;
            throw FileFailed("index in use", true);
        }
        return *index_lines;
    }
    void stop_by_name(std::u16string_view name) override { calls.push_back("stop " + utf8(name)); }
    std::vector<StoppedProcess> wait_until_stopped() override {
        calls.push_back("wait until stopped");
        return stopped;
    }
    void delay(std::uint32_t milliseconds) override { calls.push_back("delay " + std::to_string(milliseconds)); }
    void handle_pending_messages() override { ++pending_handled; }
    void show_hint(std::u16string_view text) override { calls.push_back("hint " + utf8(text)); }
    void show_message(std::u16string_view text) override { calls.push_back("message " + utf8(text)); }
    void close() override { calls.push_back("close"); }
    void launch(const std::u16string& program) override {
        calls.push_back("launch " + utf8(program));
        if (launch_fails) throw std::runtime_error("Cannot start it. (2)");
    }
    void add() override {
        files.log.push_back("add logon entry");
        if (logon_entry_refused) throw std::runtime_error("Access is denied. (5)");
    }
    void remove() override {
        files.log.push_back("remove logon entry");
        if (logon_entry_refused) throw std::runtime_error("Access is denied. (5)");
    }
    bool logon_entry_refused = false;
};

const std::string kHint = "hint 正在准备更新文件...";
const std::string kExists = "exists C:\\Quillora\\NetUpdate\\NowUpdateFile.Txt";
const std::string kRead = "read C:\\Quillora\\NetUpdate\\NowUpdateFile.Txt";
const std::vector<std::string> kStopping{"stop Scrivane.exe", "stop Tolmere.exe", "stop Fennick.exe",
                                         "stop Gravelin.exe", "delay 2000",       "wait until stopped"};
const std::string kFailed = "message 更新文件失败！\r你可以尝试以管理员身份运行主程序之后再升级！";
const std::vector<std::string> kCompletion{"message 更新完成!", "launch C:\\Quillora\\Scrivane.exe", "delay 1000",
                                           "close"};

std::vector<std::string> concat(std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> all;
    for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

// Every staged file is copied beside its target before any installed file is touched; then,
// under the journal and the logon entry, each target is replaced by its copy in index order, its
// old file kept under a second name until all are in, and the backups go.
TEST(UpdateRun, StopsWaitsPreparesEveryLineSwapsThemInOrderReportsAndRestarts) {
    RecordingPorts fake;
    fake.install(u"Scrivane.exe");
    fake.files.files[kApp + u"NetUpdate\\sub\\Notes.txt"] = "new notes";  // a file not installed before
    fake.index_lines = {{u"Scrivane.exe\t1.2\tx", u"sub\\Notes.txt\t7"}};
    EXPECT_EQ(run_update(kApp, fake.ports()), UpdateOutcome::Completed);
    EXPECT_EQ(fake.calls, concat({{kHint, kExists, kRead}, kStopping, kCompletion}));
    EXPECT_EQ(fake.files.log, (std::vector<std::string>{
                                  "read journal KestrowUpdate.journal",
                                  "remove logon entry",
                                  "remove leftovers",
                                  "copy NetUpdate\\Scrivane.exe -> Scrivane.exe.~7-1.new",
                                  "copy NetUpdate\\sub\\Notes.txt -> sub\\Notes.txt.~7-2.new",
                                  "add logon entry",
                                  "write journal KestrowUpdate.journal",
                                  "keep Scrivane.exe -> Scrivane.exe.~7-1.old",
                                  "replace Scrivane.exe.~7-1.new -> Scrivane.exe",
                                  "append swapped\t1 KestrowUpdate.journal",
                                  "rename sub\\Notes.txt.~7-2.new -> sub\\Notes.txt",
                                  "append whole KestrowUpdate.journal",
                                  "exists Scrivane.exe.~7-1.old",
                                  "remove Scrivane.exe.~7-1.old",
                                  "remove KestrowUpdate.journal",
                                  "remove logon entry",
                              }));
    EXPECT_EQ(fake.files.files[kApp + u"Scrivane.exe"], "new Scrivane.exe");
    EXPECT_EQ(fake.files.files[kApp + u"sub\\Notes.txt"], "new notes");
    EXPECT_EQ(fake.files.files.size(), 4u) << "nothing beside the files";
}

TEST(UpdateRun, EmptyIndexStopsNothingWaitsNotAndStillReportsAndRestarts) {
    RecordingPorts fake;
    fake.index_lines = std::vector<std::u16string>{};
    EXPECT_EQ(run_update(kApp, fake.ports()), UpdateOutcome::Completed);
    EXPECT_EQ(fake.calls, concat({{kHint, kExists, kRead}, kCompletion}));
}

TEST(UpdateRun, NoIndexShowsItsMessageAndClosesWithNothingElse) {
    RecordingPorts fake;
    EXPECT_EQ(run_update(kApp, fake.ports()), UpdateOutcome::NoIndex);
    EXPECT_EQ(fake.calls,
              (std::vector<std::string>{
                  kHint, kExists, "message 没有发现更新信息交换文件！\r你可以尝试以管理员身份运行主程序之后再升级！",
                  "close"}));
}

// The index is read like a target is written: a brief lock is tried again with the same waits.
TEST(UpdateRun, IndexHeldForAWhileIsReadOnALaterTry) {
    RecordingPorts fake;
    fake.index_lines = {{u"a.txt\t1"}};
    fake.index_locked = 3;
    fake.install(u"a.txt");
    EXPECT_EQ(run_update(kApp, fake.ports()), UpdateOutcome::Completed);
    EXPECT_EQ(fake.calls, concat({{kHint, kExists, kRead, "delay 100", kRead, "delay 200", kRead, "delay 400", kRead},
                                  kStopping,
                                  kCompletion}));
    EXPECT_EQ(fake.record[0], "start | C:\\Quillora\\ | 1 | 4");
}

// An index that stays unreadable ends the update like a failed copy, before anything is stopped.
TEST(UpdateRun, IndexThatStaysUnreadableEndsLikeAFailedCopy) {
    struct Case {
        int locked;
        bool broken;
        std::vector<std::string> delays;
        std::string start;
        std::string reason;
    };
    const Case cases[] = {
        {.locked = -1,
         .broken = false,
         .delays = {"delay 100", "delay 200", "delay 400", "delay 800", "delay 1000", "delay 1000", "delay 1000",
                    "delay 1000", "delay 1000", "delay 1000", "delay 1000", "delay 1000"},
         .start = "start | C:\\Quillora\\ | index unreadable | 13",
         .reason = "index in use"},
        {.locked = 0,
         .broken = true,
         .delays = {},
         .start = "start | C:\\Quillora\\ | index unreadable | 1",
         .reason = "cannot decode"},
    };
    for (const auto& c : cases) {
        RecordingPorts fake;
        fake.index_lines = std::vector<std::u16string>{u"a.txt\t1"};
        fake.index_locked = c.locked;
        fake.index_broken = c.broken;
        EXPECT_EQ(run_update(kApp, fake.ports()), UpdateOutcome::IndexUnreadable);
        std::vector<std::string> expected{kHint, kExists};
        for (const auto& delay : c.delays) expected.insert(expected.end(), {kRead, delay});
        expected.insert(expected.end(), {kRead, kFailed, "close"});
        EXPECT_EQ(fake.calls, expected);
        EXPECT_EQ(fake.record, (std::vector<std::string>{c.start,
                                                         "end | failed | main program not started | "
                                                         "C:\\Quillora\\NetUpdate\\NowUpdateFile.Txt | " +
                                                             c.reason}));
    }
}

// The staged copy of line 2 is missing: line 1's file is not replaced either (it is put back,
// having never been touched), nothing is left beside the files, nothing is started.
TEST(UpdateRun, MissingStagedCopyAtLineTwoLeavesEveryFileAsItWasAndStartsNothing) {
    RecordingPorts fake;
    for (const auto* path : {u"a.txt", u"b.txt", u"c.txt"}) fake.install(path);
    fake.files.files.erase(kApp + u"NetUpdate\\b.txt");
    const auto before = fake.files.files;
    fake.index_lines = {{u"a.txt\t1", u"b.txt\t2", u"c.txt\t3"}};
    EXPECT_EQ(run_update(kApp, fake.ports()), UpdateOutcome::CopyFailed);
    EXPECT_EQ(fake.calls, concat({{kHint, kExists, kRead}, kStopping, {kFailed, "close"}}));
    EXPECT_EQ(fake.files.files, before);
    EXPECT_EQ(fake.record,
              (std::vector<std::string>{
                  "start | C:\\Quillora\\ | 3 | 1", "line | 2 | b.txt | failed | 1 | source missing",
                  "prepare | failed | 1 of 1 prepared files removed", "end | failed | main program not started"}));
}

// Line 2's swap fails after line 1's was done: line 1 gets its old file back.
TEST(UpdateRun, FailedSwapAtLineTwoPutsLineOneBack) {
    RecordingPorts fake;
    for (const auto* path : {u"a.txt", u"b.txt", u"c.txt"}) fake.install(path);
    const auto before = fake.files.files;
    fake.files.fault = updater_tests::Fault::FailOnce;
    // b.txt's backup: after the journal's read, the leftovers, 3 copies, the journal, a's backup
    // and swap, and its journal line.
    fake.files.fault_at = 10;
    fake.index_lines = {{u"a.txt\t1", u"b.txt\t2", u"c.txt\t3"}};
    EXPECT_EQ(run_update(kApp, fake.ports()), UpdateOutcome::CopyFailed);
    EXPECT_EQ(fake.calls, concat({{kHint, kExists, kRead}, kStopping, {kFailed, "close"}}));
    EXPECT_EQ(fake.files.files, before);
    EXPECT_EQ(fake.record, (std::vector<std::string>{
                               "start | C:\\Quillora\\ | 3 | 1", "prepare | done | 3",
                               "line | 1 | a.txt | replaced | 1", "line | 2 | b.txt | failed | 1 | the disk failed",
                               "undo | done | 1 files put back", "end | failed | main program not started"}));
}

// Line two is refused before the file port sees it: the same failure as a failed copy.
class RefusedLine : public testing::TestWithParam<std::u16string> {};

TEST_P(RefusedLine, FailsLikeAFailedCopyWithoutTouchingAnyFile) {
    RecordingPorts fake;
    for (const auto* path : {u"a.txt", u"c.txt"}) fake.install(path);
    const auto before = fake.files.files;
    fake.index_lines = {{u"a.txt\t1", GetParam(), u"c.txt\t3"}};
    EXPECT_EQ(run_update(kApp, fake.ports()), UpdateOutcome::CopyFailed);
    EXPECT_EQ(fake.calls, concat({{kHint, kExists, kRead}, kStopping, {kFailed, "close"}}));
    EXPECT_EQ(fake.files.files, before);
    for (const auto& operation : fake.files.log)
        EXPECT_FALSE(operation.find("outside") != std::string::npos || operation.find("win.ini") != std::string::npos ||
                     operation.find("hidden") != std::string::npos || operation.find("NUL") != std::string::npos)
            << operation;
    // Only line 1 was prepared; line 2 is refused before any file step.
    EXPECT_EQ(std::count_if(fake.files.log.begin(), fake.files.log.end(),
                            [](const std::string& operation) { return operation.starts_with("copy "); }),
              1);
    ASSERT_GE(fake.record.size(), 2u);
    EXPECT_TRUE(fake.record[1].starts_with("line | 2 | ") &&
                fake.record[1].find(" | refused | 0 | ") != std::string::npos)
        << fake.record[1];
}

INSTANTIATE_TEST_SUITE_P(Lines, RefusedLine,
                         testing::Values(u"b.txt",               // no tab: empty path
                                         u"..\\outside.txt\t2",  // a step up
                                         u"sub/../../outside.txt\t2",
                                         u"C:\\Windows\\win.ini\t2",         // absolute
                                         u"\\\\server\\share\\x\t2",         // UNC
                                         u"a.txt:hidden\t2",                 // alternate stream
                                         u"NUL\t2",                          // device
                                         std::u16string(u"a\0b.txt\t2", 9),  // control characters
                                         u"a\x1F.txt\t2",
                                         u"KestrowUpdate.journal\t2",  // the update's own files
                                         u"sub\\c.txt.~7-3.new\t2", u"Kestrow.exe.~12-aside.old\t2"));

TEST(UpdateRun, PathThatTheSystemResolvesOutsideTheFolderIsRefused) {
    RecordingPorts fake;
    fake.index_lines = {{u"odd\t1"}};
    fake.files.resolved[u"C:\\Quillora\\odd"] = u"C:\\elsewhere\\odd";
    EXPECT_EQ(run_update(kApp, fake.ports()), UpdateOutcome::CopyFailed);
    EXPECT_EQ(fake.calls, concat({{kHint, kExists, kRead}, kStopping, {kFailed, "close"}}));
}

// The record of a whole run: start, the stopped programs, each line, the end.
TEST(UpdateRun, RecordsTheStartTheStoppedProgramsEveryLineAndTheEnd) {
    RecordingPorts fake;
    fake.index_lines = {{u"a.txt\t1", u"b.txt\t2"}};
    for (const auto* path : {u"a.txt", u"b.txt"}) fake.install(path);
    fake.stopped = {{.image_name = u"Scrivane.exe", .id = 412, .exited = true},
                    {.image_name = u"xGravelin.exe", .id = 97, .exited = false}};
    EXPECT_EQ(run_update(kApp, fake.ports()), UpdateOutcome::Completed);
    EXPECT_EQ(fake.record,
              (std::vector<std::string>{"start | C:\\Quillora\\ | 2 | 1", "stopped | Scrivane.exe | 412 | exited",
                                        "stopped | xGravelin.exe | 97 | still running", "prepare | done | 2",
                                        "line | 1 | a.txt | replaced | 1", "line | 2 | b.txt | replaced | 1",
                                        "commit | done | 2", "end | completed | main program started"}));
    EXPECT_EQ(fake.pending_handled, 4);  // before each file, in both phases
}

TEST(UpdateRun, MainProgramThatDoesNotStartIsRecordedAndTheUserSeesTheSame) {
    RecordingPorts fake;
    fake.index_lines = {{u"a.txt\t1"}};
    fake.install(u"a.txt");
    fake.launch_fails = true;
    EXPECT_EQ(run_update(kApp, fake.ports()), UpdateOutcome::Completed);
    EXPECT_EQ(fake.calls, concat({{kHint, kExists, kRead}, kStopping, kCompletion}));
    EXPECT_EQ(fake.record.back(), "end | completed | main program not started | Cannot start it. (2)");
}

struct RecordedFailure {
    const char* name = "";
    std::vector<std::u16string> index{};  // nothing: no index file
    std::u16string failing{};             // every file operation on this path fails
    std::vector<std::string> record{};
};

void PrintTo(const RecordedFailure& c, std::ostream* out) { *out << c.name; }

class RecordedRun : public testing::TestWithParam<RecordedFailure> {};

TEST_P(RecordedRun, NamesTheFailingLineWithItsReasonAndTheEnd) {
    RecordingPorts fake;
    if (!GetParam().index.empty()) fake.index_lines = GetParam().index;
    for (const auto* path : {u"a.txt", u"b.txt", u"c.txt"}) fake.install(path);
    fake.files.failing = {GetParam().failing};
    run_update(kApp, fake.ports());
    EXPECT_EQ(fake.record, GetParam().record);
}

INSTANTIATE_TEST_SUITE_P(
    Failures, RecordedRun,
    testing::Values(
        RecordedFailure{
            .name = "CopyFails",
            .index = {u"a.txt\t1", u"b.txt\t2", u"c.txt\t3"},
            .failing = u"C:\\Quillora\\b.txt.~7-2.new",
            .record = {"start | C:\\Quillora\\ | 3 | 1", "line | 2 | b.txt | failed | 1 | disk full",
                       "prepare | failed | 1 of 1 prepared files removed", "end | failed | main program not started"}},
        RecordedFailure{
            .name = "PathRefused",
            .index = {u"..\\x.txt\t1"},
            .record = {"start | C:\\Quillora\\ | 1 | 1",
                       "line | 1 | ..\\x.txt | refused | 0 | the path names no file under the program folder",
                       "prepare | failed | 0 of 0 prepared files removed", "end | failed | main program not started"}},
        RecordedFailure{.name = "NoIndex",
                        .record = {"start | C:\\Quillora\\ | no index", "end | no index | main program not started"}}),
    [](const testing::TestParamInfo<RecordedFailure>& param_info) { return std::string(param_info.param.name); });

// A target whose backup is refused as locked is tried again after 100, 200, 400, 800 ms and then
// every second, handling messages in each wait, until 10 s of waiting are spent.
TEST(UpdateRun, BriefLockIsTriedAgainWithBackOffUntilItPasses) {
    RecordingPorts fake;
    fake.index_lines = {{u"a.txt\t1", u"b.txt\t2"}};
    for (const auto* path : {u"a.txt", u"b.txt"}) fake.install(path);
    fake.files.locked[kApp + u"a.txt"] = 5;
    EXPECT_EQ(run_update(kApp, fake.ports()), UpdateOutcome::Completed);
    EXPECT_EQ(fake.calls, concat({{kHint, kExists, kRead},
                                  kStopping,
                                  {"delay 100", "delay 200", "delay 400", "delay 800", "delay 1000"},
                                  kCompletion}));
    const std::string keep_a = "keep a.txt -> a.txt.~7-1.old";
    EXPECT_EQ(std::count(fake.files.log.begin(), fake.files.log.end(), keep_a), 6);
    EXPECT_EQ(fake.record[2], "line | 1 | a.txt | replaced | 6");
    EXPECT_EQ(fake.files.files[kApp + u"a.txt"], "new a.txt");
}

TEST(UpdateRun, LockHeldForGoodFailsAfterTenSecondsOfWaitingAndPutsEverythingBack) {
    RecordingPorts fake;
    fake.index_lines = {{u"b.txt\t1", u"a.txt\t2"}};
    for (const auto* path : {u"a.txt", u"b.txt"}) fake.install(path);
    const auto before = fake.files.files;
    fake.files.locked[kApp + u"a.txt"] = -1;
    EXPECT_EQ(run_update(kApp, fake.ports()), UpdateOutcome::CopyFailed);
    std::vector<std::string> delays;
    for (const auto& call : fake.calls)
        if (call.starts_with("delay ") && call != "delay 2000") delays.push_back(call);
    EXPECT_EQ(delays, (std::vector<std::string>{"delay 100", "delay 200", "delay 400", "delay 800", "delay 1000",
                                                "delay 1000", "delay 1000", "delay 1000", "delay 1000", "delay 1000",
                                                "delay 1000", "delay 1000"}));
    EXPECT_EQ(fake.record[3], "line | 2 | a.txt | failed | 13 | in use by another process");
    EXPECT_EQ(fake.record[4], "undo | done | 1 files put back");
    EXPECT_EQ(fake.files.files, before);
    EXPECT_EQ(fake.calls.back(), "close");
    EXPECT_EQ(fake.calls[fake.calls.size() - 2], kFailed);
}

// The running updater's old file cannot be removed: it is hidden at once, without a wait, and
// the update completes.
TEST(UpdateRun, BackupStillInUseIsHiddenAtOnce) {
    RecordingPorts fake;
    fake.install(u"Kestrow.exe");
    fake.install(u"a.txt");
    fake.files.run(kApp + u"Kestrow.exe");
    fake.index_lines = {{u"Kestrow.exe\t9", u"a.txt\t1"}};
    EXPECT_EQ(run_update(kApp, fake.ports()), UpdateOutcome::Completed);
    EXPECT_EQ(fake.calls, concat({{kHint, kExists, kRead}, kStopping, kCompletion}));
    const std::vector<std::string> removal(
        std::find(fake.files.log.begin(), fake.files.log.end(), "append whole KestrowUpdate.journal"),
        fake.files.log.end());
    EXPECT_EQ(removal, (std::vector<std::string>{
                           "append whole KestrowUpdate.journal", "exists Kestrow.exe.~7-aside.old",
                           "remove Kestrow.exe.~7-aside.old", "hide Kestrow.exe.~7-aside.old", "exists a.txt.~7-2.old",
                           "remove a.txt.~7-2.old", "remove KestrowUpdate.journal", "remove logon entry"}));
    EXPECT_TRUE(fake.files.hidden.count(kApp + u"Kestrow.exe.~7-aside.old"));
    EXPECT_EQ(fake.files.files[kApp + u"Kestrow.exe"], "new Kestrow.exe");
}

// A logon entry that cannot be written costs the update nothing but its recovery at the next
// logon: the record says so.
TEST(UpdateRun, LogonEntryRefusedIsRecordedAndTheUpdateCompletes) {
    RecordingPorts fake;
    fake.install(u"a.txt");
    fake.logon_entry_refused = true;
    fake.index_lines = {{u"a.txt\t1"}};
    EXPECT_EQ(run_update(kApp, fake.ports()), UpdateOutcome::Completed);
    EXPECT_EQ(fake.record, (std::vector<std::string>{
                               "logon entry | not removed | Access is denied. (5)", "start | C:\\Quillora\\ | 1 | 1",
                               "logon entry | not added | Access is denied. (5)", "prepare | done | 1",
                               "line | 1 | a.txt | replaced | 1", "logon entry | not removed | Access is denied. (5)",
                               "commit | done | 1", "end | completed | main program started"}));
    EXPECT_EQ(fake.files.files[kApp + u"a.txt"], "new a.txt");
}

}  // namespace
