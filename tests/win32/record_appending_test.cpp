/*
 * Exercises appending to a tab-separated UTF-8 record on real files: the bytes of a new file,
 * trimming at the size limit, a file that someone else holds, and two processes writing at once.
 * Each of these tests works in a scratch folder and judges the append by reading the file back.
 * For the concurrent test, Appender starts a helper program, and a named semaphore and event line
 * both processes up before they are let go together. The helper must lie in the test's own folder.
 */
#include "win32/record_appending.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <stdexcept>

#include "common/record_format.h"
#include "scratch_folder.h"
#include "win32/unique_handle.h"

namespace {

using test_support::read_file;
using test_support::ScratchFolder;
using test_support::write_file;

// The three bytes of the UTF-8 byte order mark, expected once, at the very start of a record.
const std::string kMark = "\xEF\xBB\xBF";

TEST(RecordFile, NewFileStartsWithTheMarkAndLinesFollowInOrder) {
    ScratchFolder folder;
    const std::wstring path = folder.file(L"Log.txt");
    win32::append_record_line(path, {u"start", u"C:\\程序\\", u"2"});
    win32::append_record_line(path, std::vector<std::u16string>{u"line", u"a\tb"});
    // Fields are joined by tabs and lines end in CR LF. The tab inside the field "a\tb" has become
    // a space, since a raw one would split that field in two. The two Chinese characters take
    // three bytes each.
    EXPECT_EQ(read_file(path), kMark + "start\tC:\\\xE7\xA8\x8B\xE5\xBA\x8F\\\t2\r\nline\ta b\r\n");
}

// A record that the next line would take past 1 MiB keeps its newer half; one already far
// past it (written by something else) is cut to its newest part. Either way the mark stays first,
// whole lines follow, and the newest line is last.
struct OversizedRecord {
    const char* name;
    // Filling stops at the first whole line that reaches this size, so the file may be up to a
    // line longer.
    std::size_t filled_to;
    // A bound besides the general limit. In the first case it is half the limit plus 100 bytes,
    // which have to cover the mark, the new line and a cut made at a line's start.
    std::size_t kept_at_most;
};

void PrintTo(const OversizedRecord& c, std::ostream* out) { *out << c.name; }

class RecordFileOversized : public testing::TestWithParam<OversizedRecord> {};

TEST_P(RecordFileOversized, KeepsTheNewestWholeLinesBelowTheLimit) {
    ScratchFolder folder;
    const std::wstring path = folder.file(L"Log.txt");
    std::string full = kMark;
    for (int i = 0; full.size() < GetParam().filled_to; ++i) full += "line " + std::to_string(i) + "\r\n";
    write_file(path, full);
    win32::append_record_line(path, {u"newest"});
    const std::string after = read_file(path);
    EXPECT_LE(after.size(), record::kSizeLimit);
    EXPECT_LE(after.size(), GetParam().kept_at_most);
    // A cut in the middle of a line would leave something like "ne 512" straight after the mark.
    EXPECT_TRUE(after.starts_with(kMark + "line ")) << after.substr(0, 40);
    // The last 40 old bytes span several lines and must stand directly before the new one, so
    // nothing was lost at the newer end.
    EXPECT_TRUE(after.ends_with(full.substr(full.size() - 40) + "newest\r\n"));
}

// The case names become part of the test names, so they must be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Sizes, RecordFileOversized,
                         testing::Values(OversizedRecord{"AboutToPassTheLimitDropsItsOlderHalf",
                                                         record::kSizeLimit - 10, record::kSizeLimit / 2 + 100},
                                         OversizedRecord{"ThreeTimesTheLimitIsCutToItsNewestPart",
                                                         3 * record::kSizeLimit, record::kSizeLimit}),
                         [](const testing::TestParamInfo<OversizedRecord>& param_info) {
                             return std::string(param_info.param.name);
                         });

// Appending never throws, and a file that cannot be written stays as it was. (A read-only
// file cannot show it here: Wine run as root writes to it.)
TEST(RecordFile, AFileHeldWithoutSharingIsLeftAsItWas) {
    ScratchFolder folder;
    const std::wstring path = folder.file(L"Log.txt");
    write_file(path, kMark + "earlier\r\n");
    {
        // Share mode 0 refuses anyone else reading or writing while the handle lives, so the
        // append meets a sharing violation. The block ends before the file is read back, because
        // the lock would stand in the way of that as well.
        const win32::unique_handle held(
            ::CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
        ASSERT_TRUE(held);
        win32::append_record_line(path, {u"ignored"});
    }
    EXPECT_EQ(read_file(path), kMark + "earlier\r\n");
}

// record_appender.exe beside this test, appending count lines tagged tag once go is set.
class Appender {
public:
    // Starts the process and returns without waiting for it. A failed start throws, because
    // GoogleTest's ASSERT macros cannot be used in a constructor.
    Appender(const std::wstring& record, const std::wstring& tag, int count, const std::wstring& ready,
             const std::wstring& go) {
        std::wstring self(32768, L'\0');
        self.resize(::GetModuleFileNameW(nullptr, self.data(), static_cast<DWORD>(self.size())));
        const std::wstring program = self.substr(0, self.rfind(L'\\') + 1) + L"record_appender.exe";
        // The program and the record are quoted because their paths may hold spaces. The tag and
        // the two object names go in bare, so they must have none.
        std::wstring command = L"\"" + program + L"\" \"" + record + L"\" " + tag + L" " + std::to_wstring(count) +
                               L" " + ready + L" " + go;
        STARTUPINFOW startup{};
        startup.cb = sizeof(startup);
        PROCESS_INFORMATION info{};
        // CreateProcessW may write into the command line, so it gets the string's own buffer and
        // not a constant.
        if (!::CreateProcessW(program.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                              &info))
            throw std::runtime_error("cannot start record_appender.exe: " + std::to_string(::GetLastError()));
        // The process handle is kept for waiting and for the exit code. Closing the thread handle
        // does not stop the thread.
        process_.reset(info.hProcess);
        ::CloseHandle(info.hThread);
    }
    Appender(const Appender&) = delete;
    Appender& operator=(const Appender&) = delete;
    // When a failed ASSERT leaves the test early, a helper may still be waiting up to 30 seconds
    // for an event that nobody will set. It is ended here so that it does not outlive the test.
    ~Appender() {
        if (::WaitForSingleObject(process_.get(), 0) == WAIT_TIMEOUT) ::TerminateProcess(process_.get(), 1);
    }

    // An empty result means that no exit was seen in time, which keeps a hanging helper apart from
    // one that ended with code 0.
    std::optional<DWORD> wait_for_exit(DWORD timeout_ms) const {
        if (::WaitForSingleObject(process_.get(), timeout_ms) != WAIT_OBJECT_0) return std::nullopt;
        DWORD code = 0;
        ::GetExitCodeProcess(process_.get(), &code);
        return code;
    }

private:
    win32::unique_handle process_;
};

// Two processes append 1,000 lines each to one record at the same time, into a new record and
// into one that passes its limit on the way (so one of them trims it while the other appends):
// every line arrives once, whole, and each process's lines keep their order.
TEST(RecordFile, TwoProcessesAppendingAtOnceLoseNoLineAndTearNone) {
    constexpr int kLines = 1000;
    const std::string filler_a(100, 'A'), filler_b(100, 'B');
    // A new line has 106 to 109 bytes: tag, tab, number, tab, 100 filler characters, CR LF. The
    // 2,000 of them need over 212,000 bytes, so a record that starts about 100,000 below its limit
    // passes it roughly halfway through.
    for (const size_t old_bytes : {size_t{0}, record::kSizeLimit - 100 * 1000}) {
        SCOPED_TRACE(old_bytes);
        ScratchFolder folder;
        const std::wstring path = folder.file(L"Log.txt");
        // With 0 no file is made, so the two processes also race to create the record and write
        // its mark.
        if (old_bytes > 0) {
            std::string old = kMark;
            for (int i = 0; old.size() < old_bytes; ++i) old += "old line " + std::to_string(i) + "\r\n";
            write_file(path, old);
        }
        // The process id keeps test runs at the same time apart, and the start size keeps the two
        // rounds apart.
        const std::wstring unique = std::to_wstring(::GetCurrentProcessId()) + L"." + std::to_wstring(old_bytes);
        const std::wstring ready_name = L"Local\\RecordTestReady." + unique;
        const std::wstring go_name = L"Local\\RecordTestGo." + unique;
        // Starts at 0 with room for one release from each helper. Both objects must exist before
        // the helpers start, because those open them by name and exit with code 3 when they
        // cannot.
        const win32::unique_handle ready(::CreateSemaphoreW(nullptr, 0, 2, ready_name.c_str()));
        // Manual reset, so that one SetEvent lets both processes through; an auto-reset event
        // would release just one.
        const win32::unique_handle go(::CreateEventW(nullptr, TRUE, FALSE, go_name.c_str()));
        ASSERT_TRUE(ready && go);

        Appender a(path, L"A", kLines, ready_name, go_name);
        Appender b(path, L"B", kLines, ready_name, go_name);
        // Both are running and waiting before they are let go together.
        ASSERT_EQ(::WaitForSingleObject(ready.get(), 30000), WAIT_OBJECT_0);
        // Each wait takes one release, so it needs two to know that both helpers are ready.
        ASSERT_EQ(::WaitForSingleObject(ready.get(), 30000), WAIT_OBJECT_0);
        ::SetEvent(go.get());
        EXPECT_EQ(a.wait_for_exit(60000), std::optional<DWORD>(0));
        EXPECT_EQ(b.wait_for_exit(60000), std::optional<DWORD>(0));

        const std::string bytes = read_file(path);
        EXPECT_LE(bytes.size(), record::kSizeLimit);
        ASSERT_TRUE(bytes.starts_with(kMark));
        ASSERT_TRUE(bytes.ends_with("\r\n"));
        int next_a = 1, next_b = 1, torn = 0;
        std::istringstream in(bytes.substr(kMark.size()));
        // getline takes away the LF only, so the CR is still there and belongs to each comparison.
        for (std::string line; std::getline(in, line);) {
            // The numbers of old lines are not checked, since trimming may drop any of the older
            // ones.
            if (line.starts_with("old line ") && line.ends_with("\r")) continue;
            if (line == "A\t" + std::to_string(next_a) + "\t" + filler_a + "\r")
                ++next_a;
            else if (line == "B\t" + std::to_string(next_b) + "\t" + filler_b + "\r")
                ++next_b;
            else if (++torn <= 3)
                ADD_FAILURE() << "not a whole line in its place: " << line.substr(0, 120);
        }
        // The counter starts at 1 and so stands at 1,001 after 1,000 lines in order.
        EXPECT_EQ(next_a - 1, kLines);
        EXPECT_EQ(next_b - 1, kLines);
        EXPECT_EQ(torn, 0);
    }
}

TEST(RecordFile, PathLiesInTheTemporaryFolderAndTheStampIsTheLocalTime) {
    // GetTempPathW may answer with a short 8.3 path, so the expected path is built from its long
    // form. The short one is copied into a string first because the same buffer receives the
    // result.
    wchar_t temp[MAX_PATH + 1] = {};
    ::GetLongPathNameW(std::wstring(temp, ::GetTempPathW(MAX_PATH + 1, temp)).c_str(), temp, MAX_PATH + 1);
    // No separator is added, because the temporary path already ends in a backslash.
    EXPECT_EQ(win32::record_path(L"KestrowUpdateLog.txt"), std::wstring(temp) + L"KestrowUpdateLog.txt");

    SYSTEMTIME now{};
    ::GetLocalTime(&now);
    const std::u16string stamp = win32::record_time_stamp();
    // Guards the indexing below. Only the length, the year and two separators are compared, so
    // seconds passing between the two clock readings do not matter.
    ASSERT_EQ(stamp.size(), 19u);
    EXPECT_EQ(std::stoi(std::string(stamp.begin(), stamp.begin() + 4)), now.wYear);
    EXPECT_EQ(stamp[4], u'-');
    EXPECT_EQ(stamp[10], u' ');
}

}  // namespace
