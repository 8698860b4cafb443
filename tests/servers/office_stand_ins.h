#pragma once
// Using the Word and Excel stand-ins from a test (Windows side).
//
//   office_stand_ins::StandInLog log;  // OFFICE_STAND_IN_LOG of this process -> a new file
//   ... code under test creates "Word.Application" / "Excel.Application" ...
//   auto entries = log.entries();
//   EXPECT_THAT(summaries(invocations(entries, "Word.Document")), ElementsAre(...));
//   EXPECT_TRUE(all_exited(started_processes(entries, "Word"), 10s));
//
// For a program under test started by the test, pass {L"OFFICE_STAND_IN_LOG", log.path()} in its
// environment: COM starts the stand-ins with the environment of the process that asks for them.
// The stand-ins are registered in the default test prefix by the CTest fixture "office_stand_ins";
// a test in a Wine prefix of its own calls register_stand_ins() first.
#include <windows.h>

#include <chrono>
#include <set>
#include <string>
#include <vector>

#include "office_log.h"

namespace office_stand_ins {

using namespace std::chrono_literals;

// An environment variable of this process for one scope; the previous value comes back after.
class ScopedEnvironment {
public:
    ScopedEnvironment(std::wstring name, const std::wstring& value);
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;
    ~ScopedEnvironment();

private:
    std::wstring name_;
    bool had_value_ = false;
    std::wstring previous_;
};

// A fresh call log for one test, named in this process's OFFICE_STAND_IN_LOG; removed afterwards.
class StandInLog {
public:
    StandInLog();
    StandInLog(const StandInLog&) = delete;
    StandInLog& operator=(const StandInLog&) = delete;
    ~StandInLog();

    const std::wstring& path() const { return path_; }
    std::vector<LogEntry> entries() const;

private:
    std::wstring path_;
    ScopedEnvironment variable_;
};

// The stand-ins under the file names of the programs they stand in for, beside the running test
// program: the tool tells Word and Excel from WPS by the program that serves.
inline const std::wstring kWordProgram = L"office\\WINWORD.EXE";
inline const std::wstring kExcelProgram = L"office\\EXCEL.EXE";
inline const std::wstring kWpsWriterProgram = L"wps\\wps.exe";
inline const std::wstring kWpsSpreadsheetProgram = L"wps\\et.exe";

// A program beside the running test program: one of the above, or "OfficeStandInLauncher.exe".
std::wstring stand_in_program(const std::wstring& name);

// Where the stand-ins' class is registered: in the 64-bit registry view (as a 64-bit Office),
// in the 32-bit view only (as a 32-bit Office on 64-bit Windows), or in the 64-bit view with a
// launcher program as its server, which starts the stand-in and ends (so the tool cannot tell
// which process serves it); or (UserIdentifier) the identifier in the user's own classes only,
// whose class key there has no server entry, as per-user installs register.
enum class Registration { View64, View32Only, ThroughLauncher, UserIdentifier };

// Registers both stand-ins in this process's Wine prefix (runs each with /RegServer), in one
// way only: a registration in the other view is removed.
bool register_stand_ins(Registration how = Registration::View64);

// Registers one stand-in (kWpsWriterProgram) under a programmatic identifier of its choice
// ("KWPS.Application", or "Word.Application" as WPS can), in the 64-bit view or through the
// launcher; or removes that registration.
bool register_stand_in(const std::wstring& program, const std::wstring& prog_id,
                       Registration how = Registration::View64);
bool unregister_stand_in(const std::wstring& program, const std::wstring& prog_id);

// A stand-in started as the user's own program (shown, registered as running), with switches
// such as /ProgID:KWPS.Application /Shared /Open:C:\file.doc; ready once constructed. Closed at
// the end of its scope.
class UsersStandIn {
public:
    UsersStandIn(const std::wstring& program, const std::wstring& switches);
    UsersStandIn(const UsersStandIn&) = delete;
    UsersStandIn& operator=(const UsersStandIn&) = delete;
    ~UsersStandIn();

    bool ready() const { return ready_; }
    DWORD id() const { return process_.dwProcessId; }
    bool running() const;

private:
    PROCESS_INFORMATION process_{};
    bool ready_ = false;
};

// Ends the processes (a stand-in the tool left running).
void end_processes(const std::set<unsigned long>& pids);
// Closes stand-ins as the user closes them (their message loops end, and they revoke what they
// registered, which Wine keeps for a process that was terminated); ends any still there after a
// while.
void close_processes(const std::set<unsigned long>& pids);

// True when the process has ended (or never existed) within the time.
bool wait_for_exit(unsigned long pid, std::chrono::milliseconds timeout);
bool all_exited(const std::set<unsigned long>& pids, std::chrono::milliseconds timeout);

// Waits until an object of the class is registered as running (COM must be initialised).
bool wait_until_running(const std::wstring& prog_id, std::chrono::milliseconds timeout);

}  // namespace office_stand_ins
