#include "updater/core/update_run.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/utf.h"

namespace {

using namespace updater;

// Ends in a backslash because the tests build full paths by plain concatenation.
const std::u16string kApp = u"C:\\Quillora\\";

std::string utf8(std::u16string_view text) { return text::utf16_to_utf8(text); }

// Records every port call as one line, in order.
class RecordingPorts : public IndexReader,
                       public ProcessStopper,
                       public Waiter,
                       public FileReplacer,
                       public UpdateView,
                       public Launcher,
                       public UpdateRecord {
public:
    std::optional<std::vector<std::u16string>> index_lines;  // nothing: no index file
    int index_locked = 0;                                    // reads refused as locked (-1: for good)
    bool index_broken = false;                               // reads fail for good, not as locked
    std::set<std::u16string> failing_targets;                // replace() throws for these
    std::map<std::u16string, int> locked_targets;            // refused as locked this many more times
    std::map<std::u16string, std::u16string> resolved;       // full_path() answers; else the path itself
    bool launch_fails = false;                               // launch() throws
    std::vector<StoppedProcess> stopped;                     // what wait_until_stopped() gives
    std::vector<std::string> calls;
    std::vector<std::string> record;  // the record's lines, fields joined by " | "
    int pending_handled = 0;

    UpdatePorts ports() { return {*this, *this, *this, *this, *this, *this, *this}; }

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
    std::u16string full_path(const std::u16string& path) override {
        const auto found = resolved.find(path);
        return found == resolved.end() ? path : found->second;
    }
    void replace(const std::u16string& source, const std::u16string& target) override {
        calls.push_back("replace " + utf8(source) + " -> " + utf8(target));
        if (failing_targets.count(target)) throw std::runtime_error("disk full");
        if (auto locked = locked_targets.find(target); locked != locked_targets.end() && locked->second != 0) {
            --locked->second;
            throw FileFailed("in use by another process", true);
        }
    }
    void show_hint(std::u16string_view text) override { calls.push_back("hint " + utf8(text)); }
    void show_message(std::u16string_view text) override { calls.push_back("message " + utf8(text)); }
    void close() override { calls.push_back("close"); }
    void launch(const std::u16string& program) override {
        calls.push_back("launch " + utf8(program));
        if (launch_fails) throw std::runtime_error("Cannot start it. (2)");
    }
    void add(const std::vector<std::u16string>& fields) override {
        std::string line;
        for (const auto& field : fields) line += (line.empty() ? "" : " | ") + utf8(field);
        record.push_back(line);
    }
};

const std::string kHint = "hint 正在准备更新文件...";
const std::string kExists = "exists C:\\Quillora\\NetUpdate\\NowUpdateFile.Txt";
const std::string kRead = "read C:\\Quillora\\NetUpdate\\NowUpdateFile.Txt";
// The order matters: all four programs are told to stop, then comes a fixed pause of 2000 ms, and
// only then the wait for those still running. The retry waits never reach 2000, so this delay can
// be told apart from them.
const std::vector<std::string> kStopping{"stop Scrivane.exe", "stop Tolmere.exe", "stop Fennick.exe",
                                         "stop Gravelin.exe", "delay 2000",       "wait until stopped"};
const std::string kFailed = "message 更新文件失败！\r你可以尝试以管理员身份运行主程序之后再升级！";
// The message comes before the launch, and the window closes one second after it.
const std::vector<std::string> kCompletion{"message 更新完成!", "launch C:\\Quillora\\Scrivane.exe", "delay 1000",
                                           "close"};

// Single strings go in as one-element lists in braces, so fixed lines and the shared sequences can
// be mixed in the order they are expected.
std::vector<std::string> concat(std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> all;
    for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

TEST(UpdateRun, StopsWaitsCopiesEveryLineInOrderReportsAndRestarts) {
    RecordingPorts fake;
    fake.index_lines = {{u"Scrivane.exe\t1.2\tx", u"sub\\Notes.txt\t7"}};
    EXPECT_EQ(run_update(kApp, fake.ports()), UpdateOutcome::Completed);
    EXPECT_EQ(fake.calls, concat({{kHint, kExists, kRead},
                                  kStopping,
                                  {"replace C:\\Quillora\\NetUpdate\\Scrivane.exe -> C:\\Quillora\\Scrivane.exe",
                                   "replace C:\\Quillora\\NetUpdate\\sub\\Notes.txt -> C:\\Quillora\\sub\\Notes.txt"},
                                  kCompletion}));
}

TEST(UpdateRun, EmptyIndexStopsNothingWaitsNotAndStillReportsAndRestarts) {
    RecordingPorts fake;
    // The type is spelled out because a bare {} would empty the optional, which means no index
    // file instead of an index without lines.
    fake.index_lines = std::vector<std::u16string>{};
    EXPECT_EQ(run_update(kApp, fake.ports()), UpdateOutcome::Completed);
    EXPECT_EQ(fake.calls, concat({{kHint, kExists, kRead}, kCompletion}));
}

TEST(UpdateRun, NoIndexShowsItsMessageAndClosesWithNothingElse) {
    RecordingPorts fake;
    // index_lines is left unset, so exists answers no and the run ends before reading, stopping or
    // launching anything.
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
    EXPECT_EQ(run_update(kApp, fake.ports()), UpdateOutcome::Completed);
    EXPECT_EQ(fake.calls, concat({{kHint, kExists, kRead, "delay 100", kRead, "delay 200", kRead, "delay 400", kRead},
                                  kStopping,
                                  {"replace C:\\Quillora\\NetUpdate\\a.txt -> C:\\Quillora\\a.txt"},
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
    // For the lasting lock the waits are 100 + 200 + 400 + 800 + 8 x 1000 = 9500 ms. One more
    // second would pass the limit of 10000, so 12 waits and 13 reads are made. A failure that is
    // not a lock gets one read and no wait.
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
        // Each wait follows a refused read. The last read, added below, has no wait after it
        // because the run gives up there.
        for (const auto& delay : c.delays) expected.insert(expected.end(), {kRead, delay});
        expected.insert(expected.end(), {kRead, kFailed, "close"});
        EXPECT_EQ(fake.calls, expected);
        EXPECT_EQ(fake.record, (std::vector<std::string>{c.start,
                                                         "end | failed | main program not started | "
                                                         "C:\\Quillora\\NetUpdate\\NowUpdateFile.Txt | " +
                                                             c.reason}));
    }
}

TEST(UpdateRun, FailedCopyAtLineTwoKeepsLineOneStopsTheRestAndStartsNothing) {
    RecordingPorts fake;
    fake.index_lines = {{u"a.txt\t1", u"b.txt\t2", u"c.txt\t3"}};
    fake.failing_targets = {u"C:\\Quillora\\b.txt"};
    EXPECT_EQ(run_update(kApp, fake.ports()), UpdateOutcome::CopyFailed);
    EXPECT_EQ(fake.calls,
              concat({{kHint, kExists, kRead},
                      kStopping,
                      {"replace C:\\Quillora\\NetUpdate\\a.txt -> C:\\Quillora\\a.txt",
                       "replace C:\\Quillora\\NetUpdate\\b.txt -> C:\\Quillora\\b.txt", kFailed, "close"}}));
}

// Line two is refused before the file port sees it: the same failure as a failed copy.
class RefusedLine : public testing::TestWithParam<std::u16string> {};

TEST_P(RefusedLine, FailsLikeAFailedCopyWithoutTouchingAnyFile) {
    RecordingPorts fake;
    fake.index_lines = {{u"a.txt\t1", GetParam(), u"c.txt\t3"}};
    EXPECT_EQ(run_update(kApp, fake.ports()), UpdateOutcome::CopyFailed);
    EXPECT_EQ(fake.calls,
              concat({{kHint, kExists, kRead},
                      kStopping,
                      {"replace C:\\Quillora\\NetUpdate\\a.txt -> C:\\Quillora\\a.txt", kFailed, "close"}}));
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
                                         u"a\x1F.txt\t2"));

TEST(UpdateRun, PathThatTheSystemResolvesOutsideTheFolderIsRefused) {
    RecordingPorts fake;
    fake.index_lines = {{u"odd\t1"}};
    fake.resolved[u"C:\\Quillora\\odd"] = u"C:\\elsewhere\\odd";
    EXPECT_EQ(run_update(kApp, fake.ports()), UpdateOutcome::CopyFailed);
    EXPECT_EQ(fake.calls, concat({{kHint, kExists, kRead}, kStopping, {kFailed, "close"}}));
}

// The record of a whole run: start, the stopped programs, each line, the end.
TEST(UpdateRun, RecordsTheStartTheStoppedProgramsEveryLineAndTheEnd) {
    RecordingPorts fake;
    fake.index_lines = {{u"a.txt\t1", u"b.txt\t2"}};
    fake.stopped = {{.image_name = u"Scrivane.exe", .id = 412, .exited = true},
                    {.image_name = u"xGravelin.exe", .id = 97, .exited = false}};
    EXPECT_EQ(run_update(kApp, fake.ports()), UpdateOutcome::Completed);
    EXPECT_EQ(fake.record, (std::vector<std::string>{
                               "start | C:\\Quillora\\ | 2 | 1", "stopped | Scrivane.exe | 412 | exited",
                               "stopped | xGravelin.exe | 97 | still running", "line | 1 | a.txt | replaced | 1",
                               "line | 2 | b.txt | replaced | 1", "end | completed | main program started"}));
    EXPECT_EQ(fake.pending_handled, 2);  // once before each file
}

TEST(UpdateRun, MainProgramThatDoesNotStartIsRecordedAndTheUserSeesTheSame) {
    RecordingPorts fake;
    fake.index_lines = {{u"a.txt\t1"}};
    fake.launch_fails = true;
    EXPECT_EQ(run_update(kApp, fake.ports()), UpdateOutcome::Completed);
    EXPECT_EQ(fake.calls, concat({{kHint, kExists, kRead},
                                  kStopping,
                                  {"replace C:\\Quillora\\NetUpdate\\a.txt -> C:\\Quillora\\a.txt"},
                                  kCompletion}));
    EXPECT_EQ(fake.record.back(), "end | completed | main program not started | Cannot start it. (2)");
}

struct RecordedFailure {
    const char* name = "";
    std::vector<std::u16string> index{};  // nothing: no index file
    std::u16string failing_target{};
    std::vector<std::string> record{};
};

void PrintTo(const RecordedFailure& c, std::ostream* out) { *out << c.name; }

class RecordedRun : public testing::TestWithParam<RecordedFailure> {};

TEST_P(RecordedRun, NamesTheFailingLineWithItsReasonAndTheEnd) {
    RecordingPorts fake;
    if (!GetParam().index.empty()) fake.index_lines = GetParam().index;
    fake.failing_targets = {GetParam().failing_target};
    run_update(kApp, fake.ports());
    EXPECT_EQ(fake.record, GetParam().record);
}

INSTANTIATE_TEST_SUITE_P(
    Failures, RecordedRun,
    testing::Values(
        RecordedFailure{
            .name = "CopyFails",
            .index = {u"a.txt\t1", u"b.txt\t2", u"c.txt\t3"},
            .failing_target = u"C:\\Quillora\\b.txt",
            .record = {"start | C:\\Quillora\\ | 3 | 1", "line | 1 | a.txt | replaced | 1",
                       "line | 2 | b.txt | failed | 1 | disk full", "end | failed | main program not started"}},
        RecordedFailure{
            .name = "PathRefused",
            .index = {u"..\\x.txt\t1"},
            .record = {"start | C:\\Quillora\\ | 1 | 1",
                       "line | 1 | ..\\x.txt | refused | 0 | the path names no file under the program folder",
                       "end | failed | main program not started"}},
        RecordedFailure{.name = "NoIndex",
                        .record = {"start | C:\\Quillora\\ | no index", "end | no index | main program not started"}}),
    [](const testing::TestParamInfo<RecordedFailure>& param_info) { return std::string(param_info.param.name); });

// A target refused as locked is tried again after 100, 200, 400, 800 ms and then every second,
// handling messages in each wait, until 10 s of waiting are spent.
TEST(UpdateRun, BriefLockIsTriedAgainWithBackOffUntilItPasses) {
    RecordingPorts fake;
    fake.index_lines = {{u"a.txt\t1", u"b.txt\t2"}};
    fake.locked_targets[u"C:\\Quillora\\a.txt"] = 5;
    EXPECT_EQ(run_update(kApp, fake.ports()), UpdateOutcome::Completed);
    const std::string replace_a = "replace C:\\Quillora\\NetUpdate\\a.txt -> C:\\Quillora\\a.txt";
    EXPECT_EQ(fake.calls, concat({{kHint, kExists, kRead},
                                  kStopping,
                                  {replace_a, "delay 100", replace_a, "delay 200", replace_a, "delay 400", replace_a,
                                   "delay 800", replace_a, "delay 1000", replace_a,
                                   "replace C:\\Quillora\\NetUpdate\\b.txt -> C:\\Quillora\\b.txt"},
                                  kCompletion}));
    EXPECT_EQ(fake.record[1], "line | 1 | a.txt | replaced | 6");
}

TEST(UpdateRun, LockHeldForGoodFailsAfterTenSecondsOfWaiting) {
    RecordingPorts fake;
    fake.index_lines = {{u"a.txt\t1", u"b.txt\t2"}};
    fake.locked_targets[u"C:\\Quillora\\a.txt"] = -1;
    EXPECT_EQ(run_update(kApp, fake.ports()), UpdateOutcome::CopyFailed);
    std::vector<std::string> delays;
    for (const auto& call : fake.calls)
        if (call.starts_with("delay ") && call != "delay 2000") delays.push_back(call);
    EXPECT_EQ(delays, (std::vector<std::string>{"delay 100", "delay 200", "delay 400", "delay 800", "delay 1000",
                                                "delay 1000", "delay 1000", "delay 1000", "delay 1000", "delay 1000",
                                                "delay 1000", "delay 1000"}));
    EXPECT_EQ(fake.record[1], "line | 1 | a.txt | failed | 13 | in use by another process");
    EXPECT_EQ(fake.calls.back(), "close");
    EXPECT_EQ(fake.calls[fake.calls.size() - 2], kFailed);
}

}  // namespace
