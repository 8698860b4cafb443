#pragma once
// The Word or Excel process that the tool started itself, so that one that does not answer can
// be ended, and only it.
//
// Its process id is learnt when the tool creates the object: the server program of the class
// (its LocalServer32 entry) is looked up, the processes of that program are listed before the
// creating call, and the one process of it that came into being during the call is the tool's.
// When none or more than one appeared (the user started one at that moment, the object came
// from a process that was already running, or a launcher program started Office and ended), the
// process stays unknown and is never ended.
//
// The tool talks to each Office instance from a thread of its own (calls()), so that the
// window's thread can walk away from a call that never returns when the process is unknown.
#include <windows.h>

#include <memory>
#include <set>
#include <string>

#include "win32/apartment_thread.h"
#include "win32/unique_handle.h"

namespace batch_print {

class OfficeProcess {
public:
    OfficeProcess() = default;
    OfficeProcess(OfficeProcess&&) noexcept = default;
    OfficeProcess& operator=(OfficeProcess&&) noexcept = default;

    // "Word" or "Excel": the program a waiting run names.
    std::wstring program;

    bool known() const { return static_cast<bool>(process_); }
    DWORD id() const { return id_; }
    // Still running (or unknown).
    bool alive() const;
    // Ends the process; true when it was running and is ended now. One that had ended already
    // cannot be what a call still waits for. Safe on any thread.
    bool end() const noexcept;
    // Brings its first visible top-level window (a dialog it waits in) to the front.
    void bring_window_to_front() const noexcept;

    // Takes the process of this id, opened so that it can be ended and waited for; one that
    // has ended already stays unknown.
    void adopt(DWORD id);
    // Lets go of the process and of the thread the tool talked to it from.
    void forget() { process_.reset(), id_ = 0, calls_.reset(); }

    // The thread that the calls to this Office run on: started before the Office is created.
    void start_calls() { calls_ = std::make_unique<win32::apartment_thread>(); }
    win32::apartment_thread* calls() const { return calls_.get(); }
    // False once the tool walked away from a call that did not return: the instance's objects are
    // left as they are, and nothing more is asked of it.
    bool answering() const { return calls_ && !calls_->abandoned(); }

private:
    win32::unique_handle process_;
    DWORD id_ = 0;
    std::unique_ptr<win32::apartment_thread> calls_;
};

// The processes of the program that serves this class, before and while it is created.
class ServerProcessWatch {
public:
    explicit ServerProcessWatch(const std::wstring& prog_id);
    // The one process of the server program that was not there before, or 0.
    DWORD new_process() const;

private:
    std::wstring program_file_;  // "EXCEL.EXE"
    std::set<DWORD> before_;
};

}  // namespace batch_print
