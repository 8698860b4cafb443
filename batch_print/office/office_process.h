#pragma once
// The Word or Excel process that the tool started itself, so that one that does not answer can
// be ended, and only it.
//
// Its process id is learnt when the tool creates the object: the server program of the class
// (its LocalServer32 entry) is looked up, the processes are listed before the creating call, and
// the one process of that program that came into being during the call is the tool's. Where that
// program is a launcher, the process it started during the call serves: a new child of the
// launcher still running, or, once the launcher has ended, the one new process of a program that
// the registration names (the launcher's argument) whose parent began and ended during the call.
// When none or more than one qualifies (the user started one at that moment, the object came
// from a process that was already running), the process stays unknown and is never ended.
#include <windows.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "win32/unique_handle.h"

namespace batch_print {

class OfficeProcess {
public:
    OfficeProcess() = default;
    OfficeProcess(OfficeProcess&&) noexcept = default;
    OfficeProcess& operator=(OfficeProcess&&) noexcept = default;

    bool known() const { return static_cast<bool>(process_); }
    DWORD id() const { return id_; }
    // Still running (or unknown).
    bool alive() const;
    // Ends the process; true when it was running and is ended now. One that had ended already
    // cannot be what a call still waits for. Safe on any thread.
    bool end() const noexcept;
    // Brings its first visible top-level window (a dialog it waits in) to the front.
    void bring_window_to_front() const noexcept;
    // Whether it shows a window of its own: a visible top-level window that no other window
    // owns and that is not a dialog box (as an Office stuck in a question shows). Someone works
    // in it. Asked of the window list only, so it answers while a call to the process hangs;
    // unknown (nothing) for an unknown process.
    std::optional<bool> shows_window_of_its_own() const noexcept;

    // Takes the process of this id, opened so that it can be ended and waited for; one that
    // has ended already stays unknown.
    void adopt(DWORD id);

private:
    win32::unique_handle process_;
    DWORD id_ = 0;
};

// The class registered under the programmatic identifier, as COM finds it: the user's own
// classes (HKCU\Software\Classes, where per-user installs register) first, then the machine's.
std::optional<CLSID> registered_class(const std::wstring& prog_id);

// The program that serves the class: the last program its registration names (the one a
// launcher starts, else the server program itself); empty when not known.
std::wstring serving_program_file(const std::wstring& prog_id);

// The processes of the program that serves this class, before and while it is created.
class ServerProcessWatch {
public:
    explicit ServerProcessWatch(const std::wstring& prog_id);
    // The one process that serves the class and was not there before, or 0.
    DWORD new_process() const;
    // The program that serves the class, as serving_program_file(prog_id) names it.
    std::wstring serving_program_file() const;

private:
    std::vector<std::wstring> program_files_;  // "launcher.exe", "EXCEL.EXE"
    std::set<DWORD> before_;                   // every process
};

}  // namespace batch_print
