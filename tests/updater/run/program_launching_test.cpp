// Starting a program through the shell, on real programs.
#include <gtest/gtest.h>

#include "install_folder.h"
#include "updater/run/program_launching.h"
#include "win32/win32_error.h"

namespace {

using test_support::eventually;
using test_support::ScratchFolder;
using updater::launch_program;
using updater_tests::stand_in_as;

TEST(LaunchProgram, StartsAProgramWithItsWholePathAndParameters) {
    ScratchFolder folder;
    // A program path just past 255 characters, and parameters well past it.
    const std::wstring name = L"Launched.exe";
    const size_t folder_length = 258 - folder.path().size() - name.size() - 1;
    const std::wstring program = stand_in_as(folder, std::wstring(folder_length, L'd') + L"\\" + name);
    ASSERT_EQ(program.size(), 258u);
    const std::wstring parameters = L"--first " + std::wstring(300, L'p') + L" --last";

    launch_program(program, parameters);
    const std::wstring starts = program.substr(0, program.size() - 4) + L".starts";
    ASSERT_TRUE(eventually([&] { return !updater_tests::lines_of(starts).empty(); }));
    const std::string recorded = updater_tests::lines_of(starts).front();
    EXPECT_NE(recorded.find(test_support::utf8(parameters)), std::string::npos) << recorded;
    updater_tests::end_programs_under(folder.path());
}

TEST(LaunchProgram, WithoutParameters) {
    ScratchFolder folder;
    const std::wstring program = stand_in_as(folder, L"Scrivane.exe");
    launch_program(program, L"");
    EXPECT_TRUE(eventually([&] { return updater_tests::lines_of(folder.file(L"Scrivane.starts")).size() == 1; }));
    updater_tests::end_programs_under(folder.path());
}

TEST(LaunchProgram, ProgramThatIsNotThereRaisesWithTheSystemsReason) {
    ScratchFolder folder;
    try {
        launch_program(folder.file(L"Missing.exe"), L"");
        FAIL() << "no error";
    } catch (const win32::win32_error& error) {
        EXPECT_EQ(error.code(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    }
}

}  // namespace
