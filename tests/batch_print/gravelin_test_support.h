#pragma once
// Gravelin.exe started by a test with its own temporary folder, and the hand-off files put there.
#include <windows.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "child_process.h"
#include "eventually.h"
#include "scratch_folder.h"

namespace gravelin_test {

using namespace std::chrono_literals;

// Lines joined with CR LF, each line ended.
std::string crlf(const std::vector<std::string>& lines);
// UTF-8 with a byte-order mark.
std::string utf8_with_mark(const std::vector<std::wstring>& lines);
// Code page 936, no mark.
std::string gbk(const std::vector<std::wstring>& lines);

// The run record's lines in the temporary folder, without the byte-order mark and line ends.
std::vector<std::string> record_lines(const test_support::ScratchFolder& temporary_folder);
// The run record's lines without their time stamps.
std::vector<std::string> record_fields_after_time(const std::vector<std::string>& lines);

// Gravelin.exe beside the test program.
std::wstring gravelin_program();

// The class name of a window (of any process).
std::wstring window_class(HWND window);

using test_support::eventually;

// An automatic run that left entries unprinted keeps the tool, hidden, until its notice is seen.
// Once the run's end is in the record, the tool is asked to close as its icon's "关闭" asks it;
// `waited` says whether it was still there for that, `box_shown` whether it showed a message box
// meanwhile. The exit code, if it ended.
struct EndAfterNotice {
    bool waited = false;
    bool box_shown = false;
    std::optional<DWORD> exit_code;
};
EndAfterNotice end_after_the_notice(test_support::ChildProcess& gravelin,
                                    const test_support::ScratchFolder& temporary_folder,
                                    std::chrono::milliseconds run_timeout);

class Gravelin {
public:
    // Starts Gravelin.exe with TMP and TEMP set to the folder and waits for its main window.
    explicit Gravelin(const test_support::ScratchFolder& temporary_folder);

    test_support::ChildProcess& process() { return *process_; }
    HWND main() const { return main_; }
    HWND control(int id) const;
    HWND list() const;

    // Returns once every message posted so far has been handled: opens the copies dialog
    // through the menu command and cancels it (which activates the main window again).
    void settle();

    // The copies dialog after the reset-copies menu command.
    HWND open_copies_dialog();
    // The next message box: its text, answered with OK.
    std::wstring answer_message_box();

private:
    std::unique_ptr<test_support::ChildProcess> process_;
    HWND main_ = nullptr;
};

}  // namespace gravelin_test
