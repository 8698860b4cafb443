#include "tests/servers/office_stand_ins.h"

#include <objbase.h>
#include <oleauto.h>
#include <tlhelp32.h>

#include <thread>

#include "scratch_folder.h"
#include "win32/unique_handle.h"

namespace office_stand_ins {
namespace {

std::wstring new_log_path() {
    wchar_t folder[MAX_PATH];
    ::GetTempPathW(MAX_PATH, folder);
    wchar_t path[MAX_PATH];
    ::GetTempFileNameW(folder, L"ofc", 0, path);  // creates it empty, with a name of its own
    return path;
}

// Runs a stand-in's registration command and waits for it: true when it ended with 0.
bool run_to_end(std::wstring command) {
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!::CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
        return false;
    ::WaitForSingleObject(process.hProcess, 30000);
    // Starts as a failure, so a code that cannot be read counts as one. A command still running
    // after 30 seconds reports STILL_ACTIVE (259), which is not 0 either.
    DWORD exit_code = 1;
    ::GetExitCodeProcess(process.hProcess, &exit_code);
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
    return exit_code == 0;
}

}  // namespace

ScopedEnvironment::ScopedEnvironment(std::wstring name, const std::wstring& value) : name_(std::move(name)) {
    wchar_t buffer[32768];
    // A length of 0 stands for both an empty and a missing variable, so the last error decides
    // between them. The buffer holds the longest value Windows allows, with its terminator.
    const DWORD length = ::GetEnvironmentVariableW(name_.c_str(), buffer, 32768);
    had_value_ = length > 0 || ::GetLastError() != ERROR_ENVVAR_NOT_FOUND;
    if (had_value_) previous_.assign(buffer, length);
    ::SetEnvironmentVariableW(name_.c_str(), value.c_str());
}

ScopedEnvironment::~ScopedEnvironment() {
    ::SetEnvironmentVariableW(name_.c_str(), had_value_ ? previous_.c_str() : nullptr);
}

// path_ is declared before variable_, so the file exists and its name is known when the
// environment variable is set from it.
StandInLog::StandInLog() : path_(new_log_path()), variable_(L"OFFICE_STAND_IN_LOG", path_) {}

StandInLog::~StandInLog() { ::DeleteFileW(path_.c_str()); }

std::vector<LogEntry> StandInLog::entries() const { return parse_log(test_support::read_file(path_)); }

std::wstring stand_in_program(const std::wstring& name) {
    wchar_t path[MAX_PATH];
    const DWORD length = ::GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder(path, length);
    // The + 1 keeps the separator: C:\out\tests.exe and office\WINWORD.EXE give
    // C:\out\office\WINWORD.EXE.
    return folder.substr(0, folder.find_last_of(L"\\/") + 1) + name;
}

bool register_stand_ins(Registration how) {
    for (const std::wstring& program : {kWordProgram, kExcelProgram}) {
        std::wstring command = L"\"" + stand_in_program(program) + L"\" /RegServer";
        if (how == Registration::View32Only) command += L" /View:32";
        if (how == Registration::ThroughLauncher)
            command += L" \"/Via:" + stand_in_program(L"OfficeStandInLauncher.exe") + L"\"";
        if (!run_to_end(command)) return false;
    }
    return true;
}

bool register_stand_in(const std::wstring& program, const std::wstring& prog_id, Registration how) {
    std::wstring command = L"\"" + stand_in_program(program) + L"\" /RegServer /ProgID:" + prog_id;
    if (how == Registration::View32Only) command += L" /View:32";
    if (how == Registration::ThroughLauncher)
        command += L" \"/Via:" + stand_in_program(L"OfficeStandInLauncher.exe") + L"\"";
    if (how == Registration::UserIdentifier) command += L" /User";
    return run_to_end(command);
}

bool unregister_stand_in(const std::wstring& program, const std::wstring& prog_id) {
    return run_to_end(L"\"" + stand_in_program(program) + L"\" /UnregServer /ProgID:" + prog_id);
}

UsersStandIn::UsersStandIn(const std::wstring& program, const std::wstring& switches) {
    std::wstring command = L"\"" + stand_in_program(program) + L"\" " + switches;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    if (!::CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, CREATE_SUSPENDED, nullptr, nullptr,
                          &startup, &process_))
        return;
    const std::wstring name = L"OfficeStandInRegistered-" + std::to_wstring(process_.dwProcessId);
    HANDLE registered = ::CreateEventW(nullptr, TRUE, FALSE, name.c_str());
    ::ResumeThread(process_.hThread);
    HANDLE either[] = {registered, process_.hProcess};
    // Index 0 is the event. A process that ends first gives index 1, and 30 seconds without either
    // gives a timeout; both leave ready_ false.
    ready_ = ::WaitForMultipleObjects(2, either, FALSE, 30000) == WAIT_OBJECT_0;
    ::CloseHandle(registered);
}

UsersStandIn::~UsersStandIn() {
    if (!process_.hProcess) return;
    // Ended as the user closes it: its message loop ends and it revokes its registrations (Wine
    // keeps the class registration of a process that was terminated, and hands it out).
    ::PostThreadMessageW(process_.dwThreadId, WM_QUIT, 0, 0);
    if (::WaitForSingleObject(process_.hProcess, 10000) != WAIT_OBJECT_0) ::TerminateProcess(process_.hProcess, 1);
    ::WaitForSingleObject(process_.hProcess, 10000);
    ::CloseHandle(process_.hThread);
    ::CloseHandle(process_.hProcess);
}

bool UsersStandIn::running() const {
    return process_.hProcess && ::WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT;
}

void end_processes(const std::set<unsigned long>& pids) {
    for (const unsigned long pid : pids) {
        if (HANDLE process = ::OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, pid)) {
            ::TerminateProcess(process, 1);
            ::WaitForSingleObject(process, 10000);
            ::CloseHandle(process);
        }
    }
}

void close_processes(const std::set<unsigned long>& pids) {
    const win32::unique_handle threads(::CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0));
    THREADENTRY32 thread{};
    thread.dwSize = sizeof thread;
    // The snapshot covers the threads of the whole system, so the owner is checked. The message
    // goes to each thread of a listed process, since nothing here tells which one runs the message
    // loop.
    for (BOOL more = threads && ::Thread32First(threads.get(), &thread); more;
         more = ::Thread32Next(threads.get(), &thread))
        if (pids.count(thread.th32OwnerProcessID)) ::PostThreadMessageW(thread.th32ThreadID, WM_QUIT, 0, 0);
    std::set<unsigned long> left;
    for (const unsigned long pid : pids)
        if (!wait_for_exit(pid, 10s)) left.insert(pid);
    end_processes(left);
}

bool wait_for_exit(unsigned long pid, std::chrono::milliseconds timeout) {
    HANDLE process = ::OpenProcess(SYNCHRONIZE, FALSE, pid);
    if (!process) return true;
    const bool ended = ::WaitForSingleObject(process, static_cast<DWORD>(timeout.count())) == WAIT_OBJECT_0;
    ::CloseHandle(process);
    return ended;
}

bool all_exited(const std::set<unsigned long>& pids, std::chrono::milliseconds timeout) {
    // One deadline for the whole set: with 10 s and a first process that takes 4 s, the second
    // gets the 6 s left.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (unsigned long pid : pids) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        // Clamped at 0, because a negative time cast to DWORD would become a huge or endless wait.
        if (!wait_for_exit(pid, std::max(left, std::chrono::milliseconds(0)))) return false;
    }
    return true;
}

bool wait_until_running(const std::wstring& prog_id, std::chrono::milliseconds timeout) {
    CLSID class_id{};
    if (FAILED(::CLSIDFromProgID(prog_id.c_str(), &class_id))) return false;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        IUnknown* running = nullptr;
        if (SUCCEEDED(::GetActiveObject(class_id, nullptr, &running)) && running) {
            running->Release();
            return true;
        }
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(50ms);
    }
}

}  // namespace office_stand_ins
