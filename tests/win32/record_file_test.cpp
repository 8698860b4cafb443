/*
 * Checks record appending and naming one behaviour at a time, within a single process: the bytes
 * of a new record, trimming at the limit, and places where an append has to give up quietly. The
 * append tests set up a scratch folder, call the function and then look at what is on disk, since
 * that is where its outcome shows. The last test compares the path and time stamp with what the
 * system reports.
 */
#include "win32/record_file.h"

#include <gtest/gtest.h>

#include "common/record_log.h"
#include "scratch_folder.h"
#include "win32/unique_handle.h"

namespace {

using test_support::read_file;
using test_support::ScratchFolder;
using test_support::write_file;

const std::string kMark = "\xEF\xBB\xBF";

TEST(RecordFile, NewFileStartsWithTheMarkAndLinesFollowInOrder) {
    ScratchFolder folder;
    const std::wstring path = folder.file(L"Log.txt");
    win32::append_record_line(path, {u"start", u"C:\\程序\\", u"2"});
    win32::append_record_line(path, std::vector<std::u16string>{u"line", u"a\tb"});
    // The inner tab of the second line's last field has turned into a space, so that the line
    // still splits into two fields.
    EXPECT_EQ(read_file(path), kMark + "start\tC:\\\xE7\xA8\x8B\xE5\xBA\x8F\\\t2\r\nline\ta b\r\n");
}

TEST(RecordFile, ARecordAboutToPassOneMebibyteDropsItsOlderHalf) {
    ScratchFolder folder;
    const std::wstring path = folder.file(L"Log.txt");
    std::string full = kMark;
    // With a limit of 1 MiB the loop stops at 1,048,573 bytes, and the 8 bytes of "newest\r\n"
    // would take the file past 1,048,576.
    for (int i = 0; full.size() < record::kSizeLimit - 10; ++i) full += "old line " + std::to_string(i) + "\r\n";
    write_file(path, full);
    win32::append_record_line(path, {u"newest"});
    const std::string after = read_file(path);
    EXPECT_LE(after.size(), record::kSizeLimit);
    // The 100 bytes over one half leave room for the mark, the new line and a cut at a line's
    // start.
    EXPECT_LT(after.size(), full.size() / 2 + 100);
    EXPECT_TRUE(after.starts_with(kMark + "old line ")) << after.substr(0, 40);
    EXPECT_TRUE(after.ends_with(full.substr(full.size() - 40) + "newest\r\n"));
}

TEST(RecordFile, AnOversizedRecordIsCutToItsNewestPart) {
    ScratchFolder folder;
    const std::wstring path = folder.file(L"Log.txt");
    std::string huge = kMark;
    // Half of three times the limit is still one and a half times the limit, so dropping the older
    // half once would not be enough here.
    for (int i = 0; huge.size() < 3 * record::kSizeLimit; ++i) huge += "line " + std::to_string(i) + "\r\n";
    write_file(path, huge);
    win32::append_record_line(path, {u"newest"});
    const std::string after = read_file(path);
    EXPECT_LE(after.size(), record::kSizeLimit);
    EXPECT_TRUE(after.starts_with(kMark + "line ")) << after.substr(0, 40);
    EXPECT_TRUE(after.ends_with(huge.substr(huge.size() - 40) + "newest\r\n"));
}

// Appending never throws, and a file that cannot be written stays as it was. (A read-only
// file cannot show it here: Wine run as root writes to it.)
TEST(RecordFile, AFileHeldWithoutSharingIsLeftAsItWas) {
    ScratchFolder folder;
    const std::wstring path = folder.file(L"Log.txt");
    write_file(path, kMark + "earlier\r\n");
    {
        // Opened with share mode 0, so the append cannot open the file for writing until this
        // block ends.
        const win32::unique_handle held(::CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
        ASSERT_TRUE(held);
        win32::append_record_line(path, {u"ignored"});
    }
    EXPECT_EQ(read_file(path), kMark + "earlier\r\n");
}

// In none of the three places can a record be opened. The calls must simply return, since an
// exception would fail the test.
TEST(RecordFile, AFolderInItsPlaceAMissingFolderAndAnEmptyPathAreIgnored) {
    ScratchFolder folder;
    ASSERT_TRUE(::CreateDirectoryW(folder.file(L"Log.txt").c_str(), nullptr));
    win32::append_record_line(folder.file(L"Log.txt"), {u"x"});
    win32::append_record_line(folder.file(L"missing\\Log.txt"), {u"x"});
    win32::append_record_line(L"", {u"x"});
    EXPECT_TRUE(::GetFileAttributesW(folder.file(L"Log.txt").c_str()) & FILE_ATTRIBUTE_DIRECTORY);
    // A file here would mean that the append had created the missing parent folder.
    EXPECT_FALSE(test_support::exists(folder.file(L"missing\\Log.txt")));
}

TEST(RecordFile, PathLiesInTheTemporaryFolderAndTheStampIsTheLocalTime) {
    // The expected path uses the long form of the temporary folder, as GetTempPathW may give a
    // short 8.3 one.
    wchar_t temp[MAX_PATH + 1] = {};
    ::GetLongPathNameW(std::wstring(temp, ::GetTempPathW(MAX_PATH + 1, temp)).c_str(), temp, MAX_PATH + 1);
    EXPECT_EQ(win32::record_path(L"KestrowUpdateLog.txt"), std::wstring(temp) + L"KestrowUpdateLog.txt");

    SYSTEMTIME now{};
    ::GetLocalTime(&now);
    const std::u16string stamp = win32::record_time_stamp();
    // Must hold before the characters are indexed; the time of day itself is not compared, as the
    // clock moves on between the two readings.
    ASSERT_EQ(stamp.size(), 19u);
    EXPECT_EQ(std::stoi(std::string(stamp.begin(), stamp.begin() + 4)), now.wYear);
    EXPECT_EQ(stamp[4], u'-');
    EXPECT_EQ(stamp[10], u' ');
}

}  // namespace
