// The updater's process, file, launch and waiting routines on real processes and files.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <thread>

#include "install_folder.h"
#include "updater/core/update_lock_name.h"
#include "updater/file_by_file_replacement.h"
#include "updater/file_identity.h"
#include "updater/process_stopping.h"
#include "updater/program_launching.h"
#include "updater/update_file_operations.h"
#include "updater/update_lock.h"
#include "updater/waits_handling_messages.h"
#include "win32/text_file_reader.h"
#include "win32/unique_handle.h"
#include "win32/wide.h"
#include "win32/win32_error.h"

namespace {

using namespace std::chrono_literals;
using test_support::ChildProcess;
using test_support::read_file;
using test_support::ScratchFolder;
using test_support::write_file;
using updater::delay_handling_messages;
using updater::launch_program;
using updater::replace_file;
using updater::terminate_processes_named;
using updater_tests::eventually;
using updater_tests::file_names;

std::wstring stand_in_as(const ScratchFolder& folder, const std::wstring& relative) {
    std::filesystem::create_directories(std::filesystem::path(folder.file(relative)).parent_path());
    updater_tests::copy_file(updater_tests::built_program(L"updater_stand_in.exe"), folder.file(relative));
    return folder.file(relative);
}

// The name may have characters before it but must itself be unbroken: xGravelin.exe contains
// Gravelin.exe and is stopped, while in Gravelin2.exe the 2 splits it, so that process has to
// survive.
TEST(TerminateProcessesNamed, StopsEveryImageContainingTheNameWithAsciiCaseFolding) {
    ScratchFolder folder;
    ChildProcess exact(stand_in_as(folder, L"a\\Gravelin.exe"));
    ChildProcess prefixed(stand_in_as(folder, L"a\\xGravelin.exe"));
    ChildProcess lower(stand_in_as(folder, L"b\\gravelin.exe"));
    ChildProcess other(stand_in_as(folder, L"a\\Gravelin2.exe"));

    std::vector<updater::TerminatedProcess> terminated;
    EXPECT_EQ(terminate_processes_named(L"Gravelin.exe", &terminated), 3);
    ASSERT_EQ(terminated.size(), 3u);
    // Termination is asynchronous, so this waits up to ten seconds for the processes to be gone.
    // The exit and running checks below would race with Windows without it.
    EXPECT_TRUE(updater::wait_for_processes_to_exit(terminated, 10000));
    std::vector<std::wstring> names;
    for (const auto& process : terminated) {
        names.push_back(process.image_name);
        EXPECT_TRUE(updater::has_exited(process));
        EXPECT_NE(process.id, 0u);
    }
    // Processes are found in no fixed order, so the names are sorted before comparing. The order
    // is by character code: G (0x47) before g (0x67) before x (0x78).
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
    // The list of terminated processes is optional; here only the count is asked for.
    EXPECT_EQ(terminate_processes_named(L"NoSuchProgram.exe"), 0);
    EXPECT_TRUE(other.running());
}

std::wstring short_path(const std::wstring& path) {
    std::wstring short_form(32768, L'\0');
    short_form.resize(::GetShortPathNameW(path.c_str(), short_form.data(), static_cast<DWORD>(short_form.size())));
    return short_form;
}

// A folder's files with their contents, to show that nothing was left beside a target.
class ReplaceFileTest : public testing::Test {
public:
    std::map<std::wstring, std::string> contents() const { return updater_tests::folder_contents(folder.path()); }
    ScratchFolder folder;
    // Members are initialised in the order they are declared, so folder has to stay above source
    // and target, which are built from it.
    std::wstring source = folder.file(L"staged.bin");
    std::wstring target = folder.file(L"installed.bin");
};

TEST_F(ReplaceFileTest, ReplacesALargerFileWithExactlyTheSourceBytes) {
    std::string bytes(3 * 1024 * 1024 + 17, '\0');  // several chunks, with a ragged end
    // The pattern repeats every 251 bytes (0, 131, 11, 142, ...). As 251 is prime, the repeat
    // doesn't line up with a power-of-two chunk size, so a chunk lost, repeated or out of place
    // changes the comparison.
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 131 % 251);
    write_file(source, bytes);
    // The old target is 5 MiB against a source of just over 3 MiB, so any old bytes left past the
    // new end would show.
    write_file(target, std::string(5 * 1024 * 1024, 'o'));
    replace_file(source, target);
    EXPECT_EQ(read_file(target), bytes);
    EXPECT_EQ(file_names(folder.path()), (std::vector<std::wstring>{L"installed.bin", L"staged.bin"}));
}

// An empty source must still produce a file, although there is not one byte to write. Neither
// target exists beforehand, so this also covers a first installation, with no old file to take
// over from.
TEST_F(ReplaceFileTest, CreatesANewTargetAndCopiesAnEmptyFile) {
    write_file(source, "");
    replace_file(source, target);
    EXPECT_TRUE(test_support::exists(target));
    EXPECT_EQ(read_file(target), "");
    write_file(source, "new");
    replace_file(source, folder.file(L"second.bin"));
    EXPECT_EQ(read_file(folder.file(L"second.bin")), "new");
}

TEST_F(ReplaceFileTest, KeepsTheTargetsAttributes) {
    write_file(source, "new");
    write_file(target, "old");
    // Only the target is hidden, not the source, so the attribute found afterwards can't have come
    // along with the copied file.
    ASSERT_TRUE(::SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_HIDDEN));
    replace_file(source, target);
    EXPECT_EQ(read_file(target), "new");
    EXPECT_TRUE(::GetFileAttributesW(target.c_str()) & FILE_ATTRIBUTE_HIDDEN);
}

// One way to make replace_file fail. The target is relative to the scratch folder, so a case can
// aim somewhere other than installed.bin.
struct CopyFailure {
    const char* name;
    // Puts the folder into the failing state. Handles pushed into the vector stay open during
    // replace_file and are closed by the test afterwards.
    std::function<void(ReplaceFileTest&, std::vector<win32::unique_handle>&)> arrange;
    std::wstring target;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the same namespace as
// CopyFailure. Messages then show the case's name instead of a dump of the object's bytes.
void PrintTo(const CopyFailure& c, std::ostream* out) { *out << c.name; }

class ReplaceFileFailure : public ReplaceFileTest, public testing::WithParamInterface<CopyFailure> {};

TEST_P(ReplaceFileFailure, ThrowsAndLeavesTheTargetAndItsFolderAsTheyWere) {
    write_file(source, "new contents");
    write_file(target, "old contents of the installed file");
    std::vector<win32::unique_handle> held;
    GetParam().arrange(*this, held);
    // Listed after arrange has run, because SourceMissing deletes staged.bin; a listing made
    // earlier would differ for a reason unrelated to replace_file.
    const auto names_before = file_names(folder.path());
    EXPECT_THROW(replace_file(source, folder.file(GetParam().target)), win32::win32_error);
    // The held handles share nothing, so read_file below could not open the target until they are
    // closed.
    held.clear();
    // A read-only file would outlive the scratch folder and meet a later test of the same process id.
    const DWORD attributes = ::GetFileAttributesW(target.c_str());
    ::SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(file_names(folder.path()), names_before);
    EXPECT_EQ(read_file(target), "old contents of the installed file");
    // The attributes were read before the reset to normal, so this shows that the failed
    // replacement did not clear the read-only bit. The check hangs on the case's name: renaming
    // the case without changing it here would silently drop the check.
    if (std::string(GetParam().name) == "TargetReadOnly") {
        EXPECT_TRUE(attributes & FILE_ATTRIBUTE_READONLY);
    }
}

// A share mode of 0 makes other attempts to open the file for reading or writing fail with a
// sharing violation while the handle lives. The file must already exist.
win32::unique_handle open_unshared(const std::wstring& path) {
    return win32::unique_handle(
        ::CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr));
}

// The last argument turns each case's name into the end of its test name, so names must be unique
// and made of letters and digits. TargetFolderMissing arranges nothing: its target path alone
// causes the failure, and installed.bin is still checked for being unchanged.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReplaceFileFailure,
    testing::Values(
        CopyFailure{"SourceMissing", [](auto& test, auto&) { ::DeleteFileW(test.source.c_str()); }, L"installed.bin"},
        CopyFailure{"TargetHeldOpen", [](auto& test, auto& held) { held.push_back(open_unshared(test.target)); },
                    L"installed.bin"},
        CopyFailure{"TargetReadOnly",
                    [](auto& test, auto&) { ::SetFileAttributesW(test.target.c_str(), FILE_ATTRIBUTE_READONLY); },
                    L"installed.bin"},
        CopyFailure{"SourceHeldOpen", [](auto& test, auto& held) { held.push_back(open_unshared(test.source)); },
                    L"installed.bin"},
        CopyFailure{"TargetFolderMissing", [](auto&, auto&) {}, L"missing\\installed.bin"}),
    [](const testing::TestParamInfo<CopyFailure>& param_info) { return std::string(param_info.param.name); });

TEST_F(ReplaceFileTest, InPlaceFormRewritesExactlyOrRefusesALockedTarget) {
    write_file(source, "short");
    write_file(target, "a much longer old file");
    // The old text has 22 characters and the new one 5, so the in-place copy must also cut the
    // file at its new end, not just overwrite its start.
    updater::copy_file_in_place(source, target);
    EXPECT_EQ(read_file(target), "short");

    auto held = open_unshared(target);
    EXPECT_THROW(updater::copy_file_in_place(source, target), win32::win32_error);
    // Let go before reading, since the unshared handle would block read_file as well.
    held.reset();
    EXPECT_EQ(read_file(target), "short");
}

// The update's own file steps: a copy beside its target takes the target's attributes, a target
// that is a folder or read-only is refused before anything is written, and a failed copy
// leaves nothing behind.
TEST(UpdateFileOperations, CopyBesideTakesTheTargetsAttributesOrRefusesAndLeavesNothing) {
    ScratchFolder folder;
    const std::wstring staged = folder.file(L"staged.bin");
    const std::wstring installed = folder.file(L"installed.bin");
    write_file(staged, "new");
    write_file(installed, "old");
    ASSERT_TRUE(::SetFileAttributesW(installed.c_str(), FILE_ATTRIBUTE_HIDDEN));
    // The third argument names the file whose attributes the copy takes. The result tells whether
    // that file existed: true here.
    EXPECT_TRUE(updater::copy_to_new_file(staged, folder.file(L"installed.bin.~1-1.new"), installed));
    EXPECT_EQ(read_file(folder.file(L"installed.bin.~1-1.new")), "new");
    EXPECT_TRUE(::GetFileAttributesW(folder.file(L"installed.bin.~1-1.new").c_str()) & FILE_ATTRIBUTE_HIDDEN);
    // Nothing is called fresh.bin, so the result is false, but the copy is still made. A missing
    // target is a normal case, not an error.
    EXPECT_FALSE(updater::copy_to_new_file(staged, folder.file(L"fresh.bin.~1-2.new"), folder.file(L"fresh.bin")));
    EXPECT_EQ(read_file(folder.file(L"fresh.bin.~1-2.new")), "new");

    std::filesystem::create_directories(folder.file(L"a folder"));
    write_file(folder.file(L"read-only.bin"), "old");
    ASSERT_TRUE(::SetFileAttributesW(folder.file(L"read-only.bin").c_str(), FILE_ATTRIBUTE_READONLY));
    // Taken once all the fixtures exist. The four refused copies below each use a new name, so a
    // leftover from any of them would lengthen the final listing.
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
    // Attributes go back to normal so that the scratch folder can be deleted; Windows refuses to
    // delete a read-only file.
    for (const auto* name : {L"installed.bin", L"installed.bin.~1-1.new", L"read-only.bin"})
        ::SetFileAttributesW(folder.file(name).c_str(), FILE_ATTRIBUTE_NORMAL);
}

// A rename never replaces a file; the journal is written whole (no temporary file stays) and
// then appended to, each line flushed.
TEST(UpdateFileOperations, RenameNeverReplacesAndTheJournalIsWrittenWholeThenAppended) {
    ScratchFolder folder;
    write_file(folder.file(L"a"), "a");
    write_file(folder.file(L"b"), "b");
    updater::rename_file(folder.file(L"a"), folder.file(L"c"));
    // The name c is already taken, so the rename must throw, with both files keeping their
    // contents.
    EXPECT_THROW(updater::rename_file(folder.file(L"b"), folder.file(L"c")), win32::win32_error);
    EXPECT_EQ(read_file(folder.file(L"b")), "b");
    EXPECT_EQ(read_file(folder.file(L"c")), "a");

    const std::wstring journal = folder.file(L"KestrowUpdate.journal");
    updater::write_text_file_whole(journal, {u"one", u"报告"});
    updater::write_text_file_whole(journal, {u"two"});
    // The second call replaces both lines of the first. The raw bytes show a UTF-8 byte order mark
    // and a CRLF line end. The \xBF escape ends only because t is not a hex digit; a text starting
    // with a to f would be swallowed into it.
    EXPECT_EQ(read_file(journal), "\xEF\xBB\xBFtwo\r\n");
    updater::LineAppender appender;
    appender.append(journal, u"three");
    appender.append(journal, u"four");
    appender.close();
    // Reading back through the line reader drops the mark and the line ends, and shows that the
    // appended lines follow the existing one rather than replacing it.
    EXPECT_EQ(win32::read_text_file_lines(journal), (std::vector<std::u16string>{u"two", u"three", u"four"}));
    updater::remove_file(journal);
    EXPECT_EQ(file_names(folder.path()), (std::vector<std::wstring>{L"b", L"c"}));
}

// A target keeps its name throughout: its old file gets a second name (a hard link here), then
// the prepared one is moved over it in one step; the backup then alone holds the old bytes.
TEST(UpdateFileOperations, BackupByASecondNameThenTheNewFileMovedOverTheTarget) {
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
TEST(UpdateFileOperations, BackupCopyTakesItsNameOnlyWhole) {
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
TEST(UpdateFileOperations, MoveOverAFileInUseIsRefused) {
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

TEST(LaunchProgram, StartsAProgramWithItsWholePathAndParameters) {
    ScratchFolder folder;
    // A program path just past 255 characters, and parameters well past it.
    const std::wstring name = L"Launched.exe";
    // Solves for the folder name that makes the whole path 258 characters. With a scratch path of
    // 40, separator included, and a name of 12, it is 258 - 40 - 12 - 1 = 205, and 40 + 205 + 1 +
    // 12 = 258. The scratch path must be shorter than 245 characters, or nothing is left for the
    // folder name and the unsigned subtraction can wrap.
    const size_t folder_length = 258 - folder.path().size() - name.size() - 1;
    const std::wstring program = stand_in_as(folder, std::wstring(folder_length, L'd') + L"\\" + name);
    ASSERT_EQ(program.size(), 258u);
    const std::wstring parameters = L"--first " + std::wstring(300, L'p') + L" --last";

    launch_program(program, parameters);
    const std::wstring starts = program.substr(0, program.size() - 4) + L".starts";
    // launch_program does not wait for the program to write its record, so the file is polled.
    // This has to be an ASSERT, because front() on an empty list is undefined.
    ASSERT_TRUE(eventually([&] { return !updater_tests::lines_of(starts).empty(); }));
    const std::string recorded = updater_tests::lines_of(starts).front();
    EXPECT_NE(recorded.find(test_support::utf8(parameters)), std::string::npos) << recorded;
    // The test holds no handle to the launched program, so it is ended by its folder. A running
    // executable can't be deleted, so this must come before the scratch folder goes.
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
        // The constant is a signed literal and code() is compared as a DWORD; the cast keeps both
        // sides unsigned.
        EXPECT_EQ(error.code(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    }
}

// The window procedure of CountingWindow: a named CALLBACK, stdcall as the system calls it.
LRESULT CALLBACK count_app_messages(HWND counting, UINT message, WPARAM wparam, LPARAM lparam) {
    // The counter's address is stored only after the window has been created. Messages sent during
    // creation arrive while it is still null, but none of them is WM_APP, so it is not
    // dereferenced too early.
    if (message == WM_APP) ++*reinterpret_cast<int*>(::GetWindowLongPtrW(counting, GWLP_USERDATA));
    return ::DefWindowProcW(counting, message, wparam, lparam);
}

// Counts the messages that reach it.
class CountingWindow {
public:
    // The class name is registered once per process. Later objects fail to register it again and
    // use the first registration, which has the same window procedure. The window keeps the
    // address of count, so the object must stay where it was built.
    CountingWindow() {
        WNDCLASSW window_class{};
        window_class.lpfnWndProc = count_app_messages;
        window_class.lpszClassName = L"CountingWindow";
        ::RegisterClassW(&window_class);
        // A message-only window: it is not visible and gets no broadcasts, so stray desktop
        // messages don't reach it.
        window = ::CreateWindowExW(0, L"CountingWindow", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
        ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&count));
    }
    // Windows lets only the thread that created a window destroy it, so the object must end on the
    // thread that built it.
    ~CountingWindow() { ::DestroyWindow(window); }
    HWND window;
    int count = 0;
};

class DelayHandlingMessagesTime : public testing::TestWithParam<DWORD> {};

TEST_P(DelayHandlingMessagesTime, ReturnsOnceMoreThanTheTimeHasPassedHandlingMessages) {
    CountingWindow counter;
    ::PostMessageW(counter.window, WM_APP, 0, 0);
    const DWORD start = ::GetTickCount();
    delay_handling_messages(GetParam());
    // Strictly greater, even for 0: the tick count has to move on at least once before the delay
    // returns. The unsigned subtraction stays right if the tick count wraps in between.
    EXPECT_GT(::GetTickCount() - start, GetParam());
    EXPECT_EQ(counter.count, 1);
}

INSTANTIATE_TEST_SUITE_P(Milliseconds, DelayHandlingMessagesTime, testing::Values(0u, 1u, 50u, 300u));

// Taking WM_QUIT off the queue must neither cut the wait short nor lose the request: the outer
// message loop still needs it, with its exit code, to end the program.
TEST(DelayHandlingMessages, QuitRequestIsPostedAgainAfterTheFullWait) {
    CountingWindow counter;
    ::PostQuitMessage(7);
    ::PostMessageW(counter.window, WM_APP, 0, 0);
    const DWORD start = ::GetTickCount();
    delay_handling_messages(100);
    EXPECT_GT(::GetTickCount() - start, 100u);
    EXPECT_EQ(counter.count, 1);
    MSG message{};
    // Besides checking the request, this removes it, so that it can't reach a later test's message
    // loop on this thread.
    ASSERT_TRUE(::PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(message.wParam, 7u);
}

TEST(WaitForObjectsHandlingMessages, TrueOnceAllAreSignalledFalseAtTheTimeout) {
    // Both events are manual-reset. An automatic one would be cleared by the first successful wait
    // and would no longer be signalled for the second.
    const win32::unique_handle set(::CreateEventW(nullptr, TRUE, TRUE, nullptr));
    const win32::unique_handle unset(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
    EXPECT_TRUE(updater::wait_for_objects_handling_messages({set.get()}, 1000));
    const DWORD start = ::GetTickCount();
    // One of the two objects is signalled, which is not enough: the wait runs to its timeout and
    // gives false.
    EXPECT_FALSE(updater::wait_for_objects_handling_messages({set.get(), unset.get()}, 100));
    EXPECT_GE(::GetTickCount() - start, 100u);
}

// The update lock of a program folder, held on a thread of its own until it is let go.
class LockOnAnotherThread {
public:
    // A Windows mutex belongs to a thread, and its owner can take it again, so a rival holder
    // needs a thread of its own. The constructor returns only after that thread has stored its
    // state, so state() can be read without further locking.
    explicit LockOnAnotherThread(const std::wstring& folder)
        : ready_(::CreateEventW(nullptr, TRUE, FALSE, nullptr)), done_(::CreateEventW(nullptr, TRUE, FALSE, nullptr)) {
        thread_ = std::thread([this, folder] {
            // Built and destroyed on this same thread, because only the owning thread can release
            // a mutex.
            const updater::UpdateLock lock(folder);
            state_ = lock.state();
            ::SetEvent(ready_.get());
            ::WaitForSingleObject(done_.get(), INFINITE);
        });
        ::WaitForSingleObject(ready_.get(), INFINITE);
    }
    // The running thread holds a pointer to this object, so it must not be copied.
    LockOnAnotherThread(const LockOnAnotherThread&) = delete;
    LockOnAnotherThread& operator=(const LockOnAnotherThread&) = delete;
    ~LockOnAnotherThread() {
        ::SetEvent(done_.get());
        // Waits until the lock has really been released, so the folder is free once the destructor
        // returns. It also keeps the events and the state alive for as long as the thread uses
        // them.
        thread_.join();
    }
    updater::UpdateLockState state() const { return state_; }

private:
    win32::unique_handle ready_, done_;
    updater::UpdateLockState state_ = updater::UpdateLockState::Unavailable;
    std::thread thread_;
};

std::wstring lower_case(std::wstring text) {
    for (auto& c : text) c = static_cast<wchar_t>(::towlower(c));
    return text;
}

TEST(UpdateLock, OneHolderPerProgramFolderHoweverTheFolderIsWritten) {
    ScratchFolder scratch;
    const std::wstring app = scratch.file(L"Program Folder\\");
    std::filesystem::create_directories(app + L"sub");
    std::filesystem::create_directories(scratch.file(L"App2"));
    const updater_tests::MappedDrive drive(L'm', app);
    using State = updater::UpdateLockState;
    {
        const LockOnAnotherThread holder(app);
        ASSERT_EQ(holder.state(), State::Held);
        for (const auto& spelling : {app, lower_case(app), app.substr(0, app.size() - 1), app + L"sub\\..\\",
                                     std::filesystem::path(app).generic_wstring(), short_path(app), drive.root()}) {
            const updater::UpdateLock lock(spelling);
            EXPECT_EQ(lock.state(), State::HeldInThisSession) << test_support::utf8(spelling);
        }
        // Another installation is not blocked.
        EXPECT_EQ(updater::UpdateLock(scratch.file(L"App2\\")).state(), State::Held);
    }
    // Let go when its holder is done with it.
    EXPECT_EQ(updater::UpdateLock(app).state(), State::Held);
}

std::wstring global_lock_name(const std::wstring& folder) {
    return win32::wide(updater::update_lock_name(updater::program_folder_key(folder)));
}

// A holder that ended without letting go (crashed, terminated): the next one takes it over.
TEST(UpdateLock, AHolderThatEndedWithoutLettingGoIsTakenOver) {
    ScratchFolder scratch;
    const std::wstring app = scratch.file(L"App\\");
    std::filesystem::create_directories(app);
    // This process keeps the object alive, as a second updater looking at it would.
    win32::unique_handle kept;
    std::thread([&] {
        kept.reset(::CreateMutexW(nullptr, FALSE, global_lock_name(app).c_str()));
        ::WaitForSingleObject(kept.get(), 0);
    }).join();
    ASSERT_TRUE(kept);
    const updater::UpdateLock lock(app);
    EXPECT_EQ(lock.state(), updater::UpdateLockState::TakenOver);
    std::thread([&] {
        EXPECT_EQ(updater::UpdateLock(app).state(), updater::UpdateLockState::HeldInThisSession);
    }).join();
}

// An updater of another session holds the global lock but not this session's: this one learns
// that it cannot reach that updater's window.
TEST(UpdateLock, AHolderOfTheGlobalLockAloneIsInAnotherSession) {
    ScratchFolder scratch;
    const std::wstring app = scratch.file(L"App\\");
    std::filesystem::create_directories(app);
    const win32::unique_handle other_session(::CreateMutexW(nullptr, TRUE, global_lock_name(app).c_str()));
    ASSERT_TRUE(other_session);
    std::thread([&] {
        EXPECT_EQ(updater::UpdateLock(app).state(), updater::UpdateLockState::HeldInAnotherSession);
    }).join();
    ::ReleaseMutex(other_session.get());
}

}  // namespace
