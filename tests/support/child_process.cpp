#include "child_process.h"

#include <stdexcept>
#include <thread>

#include "eventually.h"

namespace test_support {
namespace {

std::vector<wchar_t> environment_block(const std::map<std::wstring, std::wstring>& additions) {
    std::map<std::wstring, std::wstring> variables;
    wchar_t* current = ::GetEnvironmentStringsW();
    // The block is a run of null-terminated strings closed by an empty one, which stops the loop.
    for (const wchar_t* entry = current; *entry; entry += wcslen(entry) + 1) {
        std::wstring line(entry);
        // The search starts at 1 because Windows keeps entries whose name begins with an equals
        // sign: "=C:=C:\work" splits into "=C:" and "C:\work".
        const auto equals = line.find(L'=', 1);
        if (equals != std::wstring::npos) variables[line.substr(0, equals)] = line.substr(equals + 1);
    }
    ::FreeEnvironmentStringsW(current);
    for (const auto& [name, value] : additions) variables[name] = value;

    std::vector<wchar_t> block;
    for (const auto& [name, value] : variables) {
        const std::wstring line = name + L"=" + value;
        block.insert(block.end(), line.begin(), line.end());
        block.push_back(L'\0');
    }
    // A second null after the last entry ends the block.
    block.push_back(L'\0');
    return block;
}

}  // namespace

ChildProcess::ChildProcess(const std::wstring& program, const std::map<std::wstring, std::wstring>& environment,
                           const std::wstring& working_folder) {
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    // Quoted so that a path with spaces stays one argument, and held in a writable string because
    // CreateProcessW may change the buffer.
    std::wstring command_line = L"\"" + program + L"\"";
    auto block = environment_block(environment);
    // Wine now and then refuses a start with ERROR_INTERNAL_ERROR; a second try succeeds.
    for (int attempt = 1;; ++attempt) {
        if (::CreateProcessW(program.c_str(), command_line.data(), nullptr, nullptr, FALSE, CREATE_UNICODE_ENVIRONMENT,
                             block.data(), working_folder.empty() ? nullptr : working_folder.c_str(), &startup, &info_))
            break;
        const DWORD error = ::GetLastError();
        // Only this error is retried, with at most three attempts; any other error throws at once.
        if (error != ERROR_INTERNAL_ERROR || attempt == 3)
            throw std::runtime_error("CreateProcessW failed: " + std::to_string(error));
        std::this_thread::sleep_for(200ms);
    }
    ::WaitForInputIdle(info_.hProcess, 5000);
}

ChildProcess::~ChildProcess() {
    // Must come before the handles are closed, since it waits on and terminates through the
    // process handle.
    kill();
    ::CloseHandle(info_.hThread);
    ::CloseHandle(info_.hProcess);
}

std::optional<DWORD> ChildProcess::wait_for_exit(std::chrono::milliseconds timeout) {
    if (::WaitForSingleObject(info_.hProcess, static_cast<DWORD>(timeout.count())) != WAIT_OBJECT_0)
        return std::nullopt;
    DWORD code = 0;
    ::GetExitCodeProcess(info_.hProcess, &code);
    return code;
}

bool ChildProcess::running() const { return ::WaitForSingleObject(info_.hProcess, 0) == WAIT_TIMEOUT; }

// Termination is asynchronous, so this waits up to five seconds for the process to be gone. One
// that has already ended keeps its own exit code.
void ChildProcess::kill() {
    if (running()) {
        ::TerminateProcess(info_.hProcess, 1);
        ::WaitForSingleObject(info_.hProcess, 5000);
    }
}

namespace {

struct ProcessWindowSearch {
    DWORD process_id;
    std::vector<HWND> found;
};

// A named CALLBACK: the system calls it with the stdcall convention that a 32-bit lambda lacks.
BOOL CALLBACK collect_process_window(HWND window, LPARAM param) {
    auto* search = reinterpret_cast<ProcessWindowSearch*>(param);
    DWORD owner = 0;
    ::GetWindowThreadProcessId(window, &owner);
    if (owner == search->process_id && ::IsWindowVisible(window)) search->found.push_back(window);
    // TRUE keeps the enumeration going, so all windows of the process are collected.
    return TRUE;
}

}  // namespace

std::vector<HWND> top_level_windows(DWORD process_id) {
    ProcessWindowSearch search{process_id, {}};
    ::EnumWindows(collect_process_window, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

HWND ChildProcess::wait_for_window(const std::wstring& class_name, std::chrono::milliseconds timeout) const {
    HWND found = nullptr;
    eventually(
        [&] {
            for (HWND window : top_level_windows(id())) {
                wchar_t name[256] = {};
                ::GetClassNameW(window, name, 256);
                if (class_name.empty() || class_name == name) {
                    found = window;
                    return true;
                }
            }
            return false;
        },
        timeout);
    return found;
}

HWND ChildProcess::wait_for_message_box(std::chrono::milliseconds timeout) const {
    HWND found = nullptr;
    eventually(
        [&] {
            for (HWND window : top_level_windows(id()))
                if (is_message_box(window)) {
                    found = window;
                    return true;
                }
            return false;
        },
        timeout);
    return found;
}

// Posted rather than sent, so the caller does not block while the dialog handles the click.
void press_button(HWND dialog, int button_id) {
    HWND button = ::GetDlgItem(dialog, button_id);
    ::PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(button_id, BN_CLICKED), reinterpret_cast<LPARAM>(button));
}

}  // namespace test_support
