// The update's file steps on real files.
#include <gtest/gtest.h>

#include <filesystem>

#include "install_folder.h"
#include "updater/replacement/file_identity.h"
#include "updater/replacement/windows_file_system.h"
#include "win32/text_file_reader.h"
#include "win32/unique_handle.h"
#include "win32/win32_error.h"

namespace {

using test_support::ChildProcess;
using test_support::read_file;
using test_support::ScratchFolder;
using test_support::write_file;
using updater_tests::file_names;
using updater_tests::open_unshared;
using updater_tests::short_path;
using updater_tests::stand_in_as;

// The update's own file steps: a copy beside its target takes the target's attributes, a target
// that is a folder or read-only is refused before anything is written, and a failed copy
// leaves nothing behind.
TEST(WindowsFileSystem, CopyBesideTakesTheTargetsAttributesOrRefusesAndLeavesNothing) {
    ScratchFolder folder;
    const std::wstring staged = folder.file(L"staged.bin");
    const std::wstring installed = folder.file(L"installed.bin");
    write_file(staged, "new");
    write_file(installed, "old");
    ASSERT_TRUE(::SetFileAttributesW(installed.c_str(), FILE_ATTRIBUTE_HIDDEN));
    EXPECT_TRUE(updater::copy_to_new_file(staged, folder.file(L"installed.bin.~1-1.new"), installed));
    EXPECT_EQ(read_file(folder.file(L"installed.bin.~1-1.new")), "new");
    EXPECT_TRUE(::GetFileAttributesW(folder.file(L"installed.bin.~1-1.new").c_str()) & FILE_ATTRIBUTE_HIDDEN);
    EXPECT_FALSE(updater::copy_to_new_file(staged, folder.file(L"fresh.bin.~1-2.new"), folder.file(L"fresh.bin")));
    EXPECT_EQ(read_file(folder.file(L"fresh.bin.~1-2.new")), "new");

    std::filesystem::create_directories(folder.file(L"a folder"));
    write_file(folder.file(L"read-only.bin"), "old");
    ASSERT_TRUE(::SetFileAttributesW(folder.file(L"read-only.bin").c_str(), FILE_ATTRIBUTE_READONLY));
    const auto names_before = file_names(folder.path());
    EXPECT_THROW(updater::copy_to_new_file(staged, folder.file(L"x.~1-3.new"), folder.file(L"a folder")),
                 win32::win32_error);
    EXPECT_THROW(updater::copy_to_new_file(staged, folder.file(L"x.~1-4.new"), folder.file(L"read-only.bin")),
                 win32::win32_error);
    EXPECT_THROW(updater::copy_to_new_file(folder.file(L"missing.bin"), folder.file(L"x.~1-5.new"), installed),
                 win32::win32_error);
    EXPECT_THROW(updater::copy_to_new_file(staged, folder.file(L"no such folder\\x.~1-6.new"), installed),
                 win32::win32_error);
    EXPECT_EQ(file_names(folder.path()), names_before);
    for (const auto* name : {L"installed.bin", L"installed.bin.~1-1.new", L"read-only.bin"})
        ::SetFileAttributesW(folder.file(name).c_str(), FILE_ATTRIBUTE_NORMAL);
}

// A rename never replaces a file; the journal is written whole (no temporary file stays) and
// then appended to, each line flushed.
TEST(WindowsFileSystem, RenameNeverReplacesAndTheJournalIsWrittenWholeThenAppended) {
    ScratchFolder folder;
    write_file(folder.file(L"a"), "a");
    write_file(folder.file(L"b"), "b");
    updater::rename_file(folder.file(L"a"), folder.file(L"c"));
    EXPECT_THROW(updater::rename_file(folder.file(L"b"), folder.file(L"c")), win32::win32_error);
    EXPECT_EQ(read_file(folder.file(L"b")), "b");
    EXPECT_EQ(read_file(folder.file(L"c")), "a");

    const std::wstring journal = folder.file(L"KestrowUpdate.journal");
    updater::write_text_file_whole(journal, {u"one", u"报告"});
    updater::write_text_file_whole(journal, {u"two"});
    EXPECT_EQ(read_file(journal), "\xEF\xBB\xBFtwo\r\n");
    updater::LineAppender appender;
    appender.append(journal, u"three");
    appender.append(journal, u"four");
    appender.close();
    EXPECT_EQ(win32::read_text_file_lines(journal), (std::vector<std::u16string>{u"two", u"three", u"four"}));
    updater::remove_file(journal);
    EXPECT_EQ(file_names(folder.path()), (std::vector<std::wstring>{L"b", L"c"}));
}

// A target keeps its name throughout: its old file gets a second name (a hard link here), then
// the prepared one is moved over it in one step; the backup then alone holds the old bytes.
TEST(WindowsFileSystem, BackupByASecondNameThenTheNewFileMovedOverTheTarget) {
    ScratchFolder folder;
    const std::wstring target = folder.file(L"installed.bin"), backup = folder.file(L"installed.bin.~1-1.old"),
                       prepared = folder.file(L"installed.bin.~1-1.new");
    write_file(target, "old");
    write_file(prepared, "new");
    updater::keep_as_backup(target, backup);
    EXPECT_TRUE(updater::same_file(target, backup));
    EXPECT_EQ(read_file(backup), "old");
    EXPECT_THROW(updater::keep_as_backup(target, backup), win32::win32_error) << "never over an existing file";

    updater::move_into_place(prepared, target);
    EXPECT_EQ(read_file(target), "new");
    EXPECT_EQ(read_file(backup), "old");
    EXPECT_FALSE(updater::same_file(target, backup));
    EXPECT_FALSE(updater::same_file(target, prepared)) << "a path that names no file";
    EXPECT_TRUE(updater::same_file(target, short_path(target)));
    EXPECT_EQ(file_names(folder.path()), (std::vector<std::wstring>{L"installed.bin", L"installed.bin.~1-1.old"}));

    // Undone the same way.
    updater::move_into_place(backup, target);
    EXPECT_EQ(read_file(target), "old");
    EXPECT_EQ(file_names(folder.path()), std::vector<std::wstring>{L"installed.bin"});
}

// Where the volume refuses a hard link the backup is a copy: flushed, with the target's
// attributes, under the backup's name only once whole; a failure leaves nothing.
TEST(WindowsFileSystem, BackupCopyTakesItsNameOnlyWhole) {
    ScratchFolder folder;
    const std::wstring target = folder.file(L"installed.bin"), backup = folder.file(L"installed.bin.~1-1.old");
    const std::string bytes(5 * 1024 * 1024 + 3, 'o');
    write_file(target, bytes);
    ASSERT_TRUE(::SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_HIDDEN));
    updater::copy_as_backup(target, backup);
    EXPECT_TRUE(read_file(backup) == bytes);
    EXPECT_FALSE(updater::same_file(target, backup));
    EXPECT_TRUE(::GetFileAttributesW(backup.c_str()) & FILE_ATTRIBUTE_HIDDEN);

    const auto names_before = file_names(folder.path());
    EXPECT_THROW(updater::copy_as_backup(target, backup), win32::win32_error);
    EXPECT_THROW(updater::copy_as_backup(folder.file(L"missing.bin"), folder.file(L"missing.bin.~1-2.old")),
                 win32::win32_error);
    EXPECT_EQ(file_names(folder.path()), names_before);
}

// The one-step move is refused while another program holds the target without sharing, and for
// a running program's file: the update tries again or undoes, the target untouched.
TEST(WindowsFileSystem, MoveOverAFileInUseIsRefused) {
    ScratchFolder folder;
    write_file(folder.file(L"held.bin"), "old");
    write_file(folder.file(L"new.bin"), "new");
    {
        const auto held = open_unshared(folder.file(L"held.bin"));
        EXPECT_THROW(updater::move_into_place(folder.file(L"new.bin"), folder.file(L"held.bin")), win32::win32_error);
    }
    ChildProcess running(stand_in_as(folder, L"Running.exe"));
    EXPECT_THROW(updater::move_into_place(folder.file(L"new.bin"), folder.file(L"Running.exe")), win32::win32_error);
    EXPECT_TRUE(read_file(folder.file(L"Running.exe")) ==
                read_file(updater_tests::built_program(L"updater_stand_in.exe")));
    EXPECT_EQ(read_file(folder.file(L"held.bin")), "old");
    EXPECT_EQ(read_file(folder.file(L"new.bin")), "new");
    updater_tests::end_programs_under(folder.path());
}

}  // namespace
