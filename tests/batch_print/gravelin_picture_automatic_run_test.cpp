// The real Gravelin.exe in an automatic run meeting a picture whose header claims 65000 by 65000
// pixels before a good picture: refused before decoding, without a question, and the run goes on.
#include <gtest/gtest.h>
#include <windows.h>
#include <psapi.h>

#include <filesystem>
#include <string>

#include "child_process.h"
#include "gravelin_test_support.h"
#include "print_run_fixtures.h"
#include "scratch_folder.h"
#include "test_printer.h"

namespace {

using namespace gravelin_test;
using test_support::ChildProcess;
using test_support::ScratchFolder;

std::size_t peak_working_set_bytes(HANDLE process) {
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof counters;
    if (!::GetProcessMemoryInfo(process, &counters, sizeof counters)) return 0;
    return counters.PeakWorkingSetSize;
}

TEST(PictureAutomaticRun, HugeHeaderIsRefusedAtOnceAndTheGoodPicturePrints) {
    ScratchFolder docs;
    std::filesystem::copy_file(picture_fixture(L"huge_header.jpg"), docs.file(L"huge.jpg"));
    std::filesystem::copy_file(picture_fixture(L"portrait.jpg"), docs.file(L"good.jpg"));
    ScratchFolder temp;
    write_page_handoff(temp, docs.path(), "1", {"   1  huge.jpg", "   1  good.jpg"});
    test_printer::TestPrinter printer;
    const size_t jobs_before = printer.jobs().size();

    ChildProcess gravelin(gravelin_program(), temporary_folder_environment(temp));
    // The run has ended once the record says so; the tool then waits, hidden, for its notice of
    // the refused picture, and asks nothing meanwhile.
    ASSERT_TRUE(eventually(
        [&] {
            return test_support::read_file(temp.file(L"GravelinPrintLog.txt")).find("\tend\t") != std::string::npos;
        },
        60s));
    EXPECT_EQ(gravelin.wait_for_message_box(0ms), nullptr) << "an automatic run shows no message box";
    ASSERT_TRUE(gravelin.running()) << "the tool waits for its notice";
    // The header alone would need gigabytes; nothing near that was ever in use.
    const std::size_t peak = peak_working_set_bytes(gravelin.handle());
    EXPECT_GT(peak, 0u);
    EXPECT_LT(peak, std::size_t{512} << 20);

    const auto ended = end_after_the_notice(gravelin, temp, 90s);
    EXPECT_TRUE(ended.waited);
    ASSERT_EQ(ended.exit_code, 0u) << "the tool ends normally once its notice is seen";
    const auto jobs = printer.jobs();
    ASSERT_EQ(jobs.size(), jobs_before + 1) << "the good picture prints";
    EXPECT_EQ(jobs.back().title, "图片打印 ");
    const std::string record = test_support::read_file(temp.file(L"GravelinPrintLog.txt"));
    EXPECT_NE(record.find("huge.jpg\t失败：图片太大：65000 x 65000 像素"), std::string::npos) << "the record says why";
}

}  // namespace
