#pragma once
// A program started by a test: its own environment additions, its windows and message boxes,
// its end. The destructor kills a child that is still running, so no test leaves one behind.
#include <windows.h>

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "message_box_answerer.h"

namespace test_support {

using namespace std::chrono_literals;

class ChildProcess {
public:
    // Starts program (a full path) with the test's environment plus the given variables
    // (for example TMP and TEMP, which decide the child's temporary folder).
    ChildProcess(const std::wstring& program, const std::map<std::wstring, std::wstring>& environment = {},
                 const std::wstring& working_folder = {});
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    ~ChildProcess();

    DWORD id() const { return info_.dwProcessId; }
    HANDLE handle() const { return info_.hProcess; }

    // The exit code, or nothing when the program still runs after the timeout.
    std::optional<DWORD> wait_for_exit(std::chrono::milliseconds timeout);
    bool running() const;
    void kill();

    // The first visible top-level window of the child with this class name (any class when empty).
    HWND wait_for_window(const std::wstring& class_name, std::chrono::milliseconds timeout) const;
    // The next message box the child shows, with its text; nullptr when none appears in time.
    HWND wait_for_message_box(std::chrono::milliseconds timeout) const;

private:
    PROCESS_INFORMATION info_{};
};

// Presses a button of another process's dialog by its control id.
void press_button(HWND dialog, int button_id);

// All visible top-level windows of a process.
std::vector<HWND> top_level_windows(DWORD process_id);

}  // namespace test_support
