/*
 * Starts Gravelin.exe for a test and drives it from outside through window messages and files in a
 * scratch folder. The encoding helpers build hand-off text, and the record helpers read the
 * program's log back from the same folder. A Gravelin object owns the child process and keeps its
 * main window handle, so its methods need no further search for that window. Commands that open a
 * dialog are posted, and the code then polls for the window that should result, throwing if it
 * does not come. end_after_the_notice instead works on a bare child process: it waits for the
 * record to end, looks for message boxes, and then asks the tool to close.
 */
#include "gravelin_test_support.h"

#include <gtest/gtest.h>

#include <thread>

#include "batch_print/outside_names.h"
#include "message_box_answerer.h"
#include "print_run_fixtures.h"
#include "remote_list_view.h"

namespace gravelin_test {
namespace {

std::wstring program_folder() {
    wchar_t path[MAX_PATH] = {};
    ::GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder(path);
    // The trailing backslash is kept, so a file name can be appended directly. With no backslash,
    // npos + 1 wraps to 0 and the result is empty.
    return folder.substr(0, folder.find_last_of(L'\\') + 1);
}

std::string encode(const std::wstring& text, UINT code_page) {
    // The first call has no output buffer and returns the byte count that sizes the string for the
    // second. Because the length is passed explicitly, no terminating null is counted. Empty text
    // yields 0 and so an empty string.
    const int length =
        ::WideCharToMultiByte(code_page, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(length), '\0');
    ::WideCharToMultiByte(code_page, 0, text.data(), static_cast<int>(text.size()), out.data(), length, nullptr,
                          nullptr);
    return out;
}

std::string joined(const std::vector<std::wstring>& lines, UINT code_page) {
    std::vector<std::string> encoded;
    for (const auto& line : lines) encoded.push_back(encode(line, code_page));
    return crlf(encoded);
}

}  // namespace

std::string crlf(const std::vector<std::string>& lines) {
    std::string text;
    for (const auto& line : lines) text += line + "\r\n";
    return text;
}

std::string utf8_with_mark(const std::vector<std::wstring>& lines) { return "\xEF\xBB\xBF" + joined(lines, CP_UTF8); }

std::string gbk(const std::vector<std::wstring>& lines) { return joined(lines, 936); }

std::vector<std::string> record_lines(const test_support::ScratchFolder& temp) {
    std::vector<std::string> lines;
    // A missing log gives no lines rather than an error, so callers can poll before the program
    // has written anything.
    if (!test_support::exists(temp.file(L"GravelinPrintLog.txt"))) return lines;
    std::string text = test_support::read_file(temp.file(L"GravelinPrintLog.txt"));
    if (text.rfind("\xEF\xBB\xBF", 0) == 0) text.erase(0, 3);
    size_t start = 0;
    // A line counts once its CR LF is there. Text after the last one, such as "c" in
    // "a\r\nb\r\nc", is left out, so a half-written line is not seen.
    for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
        lines.push_back(text.substr(start, end - start));
    return lines;
}

std::vector<std::string> record_fields_after_time(const std::vector<std::string>& lines) {
    std::vector<std::string> rest;
    // A line without a tab is kept whole, because npos + 1 is 0.
    for (const auto& line : lines) rest.push_back(line.substr(line.find('\t') + 1));
    return rest;
}

namespace {

// The process's main window, shown or hidden.
HWND main_window_of(DWORD process) {
    HWND window = nullptr;
    while ((window = ::FindWindowExW(nullptr, window, batch_print::ui::kMainWindowClass, nullptr)) != nullptr) {
        DWORD owner = 0;
        ::GetWindowThreadProcessId(window, &owner);
        // Another running instance has the same window class, so the process id decides which
        // window is ours.
        if (owner == process) return window;
    }
    return nullptr;
}

bool record_has_ended(const test_support::ScratchFolder& temporary_folder) {
    const auto lines = record_lines(temporary_folder);
    // A run ended by an error writes the error's line after its end line.
    const auto ends_a_run = [](const std::string& line) { return line.find("\tend\t") != std::string::npos; };
    if (lines.empty()) return false;
    // The size check comes first because lines.size() - 2 would wrap around for a single line.
    return ends_a_run(lines.back()) || (lines.size() >= 2 && lines.back().find("\terror\t") != std::string::npos &&
                                        ends_a_run(lines[lines.size() - 2]));
}

}  // namespace

EndAfterNotice end_after_the_notice(test_support::ChildProcess& gravelin,
                                    const test_support::ScratchFolder& temporary_folder,
                                    std::chrono::milliseconds run_timeout) {
    EndAfterNotice result;
    // The exit of the process also ends the wait. On a timeout the result keeps its defaults: both
    // flags false and no exit code.
    if (!eventually([&] { return record_has_ended(temporary_folder) || !gravelin.running(); }, run_timeout))
        return result;
    const HWND main = gravelin.running() ? main_window_of(gravelin.id()) : nullptr;
    result.waited = main != nullptr;
    // The boxes are looked for before WM_CLOSE is posted, so one brought up by closing is not
    // counted. #32770 is the system's dialog class, which message boxes use.
    for (HWND window : test_support::top_level_windows(gravelin.id()))
        if (window_class(window) == L"#32770" && ::IsWindowVisible(window)) result.box_shown = true;
    if (main) ::PostMessageW(main, WM_CLOSE, 0, 0);
    result.exit_code = gravelin.wait_for_exit(30s);
    return result;
}

std::wstring gravelin_program() { return program_folder() + L"Gravelin.exe"; }

std::wstring window_class(HWND window) {
    wchar_t name[256] = {};
    ::GetClassNameW(window, name, 256);
    return name;
}

Gravelin::Gravelin(const test_support::ScratchFolder& temporary_folder) {
    process_ = std::make_unique<test_support::ChildProcess>(gravelin_program(),
                                                            temporary_folder_environment(temporary_folder));
    main_ = process_->wait_for_window(L"TfrmMain", 20s);
    if (!main_) throw std::runtime_error("Gravelin's main window did not appear");
}

HWND Gravelin::control(int id) const { return test_support::find_control(main_, id); }

HWND Gravelin::list() const { return control(batch_print::ids::print_list); }

// The command is posted because a sent one would hold the test until its handler returned, while
// the dialog waits for input.
HWND Gravelin::open_copies_dialog() {
    ::PostMessageW(main_, WM_COMMAND, batch_print::ids::reset_copies_command, 0);
    HWND dialog = process_->wait_for_window(L"TfrmInputAFloat", 10s);
    if (!dialog) throw std::runtime_error("the copies dialog did not appear");
    return dialog;
}

void Gravelin::settle() {
    HWND dialog = open_copies_dialog();
    ::PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(batch_print::ids::cancel_button, BN_CLICKED), 0);
    if (!eventually([&] { return !::IsWindowVisible(dialog); }))
        throw std::runtime_error("the copies dialog did not close");
}

std::wstring Gravelin::answer_message_box() {
    HWND box = process_->wait_for_message_box(10s);
    if (!box) throw std::runtime_error("no message box appeared");
    // The text is read before OK is pressed, since the box is gone afterwards.
    const auto seen = test_support::read_message_box(box);
    test_support::press_button(box, IDOK);
    if (!eventually([&] { return !::IsWindow(box) || !::IsWindowVisible(box); }))
        throw std::runtime_error("the message box did not close");
    return seen.text;
}

}  // namespace gravelin_test
