// Stopping the suite's programs by name, on real processes.
#include <gtest/gtest.h>

#include <algorithm>

#include "install_folder.h"
#include "updater/processes/process_stopping.h"

namespace {

using test_support::ChildProcess;
using test_support::ScratchFolder;
using updater::terminate_processes_named;
using updater_tests::stand_in_as;

TEST(TerminateProcessesNamed, StopsEveryImageContainingTheNameWithAsciiCaseFolding) {
    ScratchFolder folder;
    ChildProcess exact(stand_in_as(folder, L"a\\Gravelin.exe"));
    ChildProcess prefixed(stand_in_as(folder, L"a\\xGravelin.exe"));
    ChildProcess lower(stand_in_as(folder, L"b\\gravelin.exe"));
    ChildProcess other(stand_in_as(folder, L"a\\Gravelin2.exe"));

    std::vector<updater::TerminatedProcess> terminated;
    EXPECT_EQ(terminate_processes_named(L"Gravelin.exe", &terminated), 3);
    ASSERT_EQ(terminated.size(), 3u);
    EXPECT_TRUE(updater::wait_for_processes_to_exit(terminated, 10000));
    std::vector<std::wstring> names;
    for (const auto& process : terminated) {
        names.push_back(process.image_name);
        EXPECT_TRUE(updater::has_exited(process));
        EXPECT_NE(process.id, 0u);
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::wstring>{L"Gravelin.exe", L"gravelin.exe", L"xGravelin.exe"}));
    EXPECT_FALSE(exact.running());
    EXPECT_FALSE(prefixed.running());
    EXPECT_FALSE(lower.running());
    EXPECT_TRUE(other.running());
}

TEST(TerminateProcessesNamed, NoMatchingProcessGivesZero) {
    ScratchFolder folder;
    ChildProcess other(stand_in_as(folder, L"Bystander.exe"));
    EXPECT_EQ(terminate_processes_named(L"NoSuchProgram.exe"), 0);
    EXPECT_TRUE(other.running());
}

}  // namespace
