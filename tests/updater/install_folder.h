#pragma once
// A test install of the updater: a program folder (with Kestrow.exe and the stand-ins of the
// suite's programs) inside a scratch folder that shows anything written beside it; and the small
// helpers that the updater's Windows tests share.
#include <windows.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "child_process.h"
#include "eventually.h"
#include "scratch_folder.h"
#include "win32/unique_handle.h"

namespace updater_tests {

// A built program beside this test executable (Kestrow.exe, updater_stand_in.exe).
std::wstring built_program(const std::wstring& name);

// Every file under folder (relative names, sorted) with its contents.
std::map<std::wstring, std::string> folder_contents(const std::wstring& folder);
std::vector<std::wstring> file_names(const std::wstring& folder);

// Lines of a stand-in's start record ("<name>.starts").
std::vector<std::string> lines_of(const std::wstring& path);

void copy_file(const std::wstring& from, const std::wstring& to);

// A copy of the stand-in program at relative under folder (its folders made); its full path.
std::wstring stand_in_as(const test_support::ScratchFolder& folder, const std::wstring& relative);

// The path's short (8.3) form; empty where the volume gives none.
std::wstring short_path(const std::wstring& path);

// The file opened for reading and writing without sharing, as another program holding it would.
win32::unique_handle open_unshared(const std::wstring& path);

// Ends every process whose executable lies under folder and waits for it.
void end_programs_under(const std::wstring& folder);

// The processes running the program of this path.
std::size_t programs_running(const std::wstring& program);

// A drive letter that reaches a folder, as a mapped network drive does. Under Wine a drive is a
// link in the prefix's dosdevices folder, which a Unix program makes (Wine starts those too).
class MappedDrive {
public:
    MappedDrive(wchar_t letter, const std::wstring& folder);  // folder on drive C:
    MappedDrive(const MappedDrive&) = delete;
    MappedDrive& operator=(const MappedDrive&) = delete;
    ~MappedDrive();
    const std::wstring& root() const { return root_; }  // "M:\"

private:
    std::wstring link_, root_;
};

class InstallFolder {
public:
    InstallFolder();  // the program folder with NetUpdate\ and sub\ (both also staged)
    InstallFolder(const InstallFolder&) = delete;
    InstallFolder& operator=(const InstallFolder&) = delete;
    ~InstallFolder();

    const std::wstring& scratch() const { return scratch_.path(); }
    const std::wstring& app() const { return app_; }
    std::wstring staged(const std::wstring& path) const { return app_ + L"NetUpdate\\" + path; }

    void add_stand_in(const std::wstring& exe_name);                  // a copy of the stand-in program
    test_support::ChildProcess& start(const std::wstring& exe_name);  // kept running until the end
    test_support::ChildProcess& running(const std::wstring& exe_name) { return *started_.at(exe_name); }
    void write_index(std::string_view bytes) { test_support::write_file(staged(L"NowUpdateFile.Txt"), bytes); }

private:
    test_support::ScratchFolder scratch_;
    std::wstring app_;
    std::map<std::wstring, std::unique_ptr<test_support::ChildProcess>> started_;
};

// An update of count files many\f<n>.txt in the program folder app: old ones installed, new ones
// staged, the index naming them.
void stage_numbered_files(const std::wstring& app, int count);

// The numbered files after an update was ended: how many are old and new, and the names of
// those that are neither wholly old nor wholly new (missing, torn).
struct NumberedFiles {
    int old_files = 0;
    int new_files = 0;
    std::vector<std::string> broken;
};
NumberedFiles numbered_files(const std::wstring& app, int count);

// How far the journal in the program folder has come, if it is the journal of process pid.
struct JournalProgress {
    bool written = false;
    std::size_t swapped = 0;
    bool whole = false;
};
JournalProgress journal_progress(const std::wstring& app, DWORD pid);

// The data of the current user's logon entries (Run values) that start this program.
std::vector<std::wstring> logon_entries_starting(const std::wstring& program);

}  // namespace updater_tests
