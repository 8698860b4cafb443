/*
 * Works out which process a newly started COM server runs in by comparing process lists.
 * ServerProcessWatch finds the server's program file in the registry and notes the ids already
 * running, so it must be constructed before the server starts; new_process then looks for the one
 * id added since. OfficeProcess holds a handle to an adopted process, through which it is polled,
 * ended or has its window raised.
 */
#include "office_process.h"

#include <objbase.h>
#include <tlhelp32.h>

#include <cwchar>

namespace batch_print {
namespace {

// The file name of the program in a LocalServer32 command: "C:\...\EXCEL.EXE" /automation -Embedding.
std::wstring program_file_of(const std::wstring& command) {
    std::wstring path;
    if (!command.empty() && command.front() == L'"') {
        const size_t end = command.find(L'"', 1);
        // The closing quote's index less one is the path's length: "C:\A\B.EXE" has it at 11,
        // giving 10 characters. With no closing quote the rest is taken.
        path = command.substr(1, end == std::wstring::npos ? std::wstring::npos : end - 1);
    } else {
        // An unquoted path may contain spaces, so the extension marks its end. npos is the largest
        // size_t, so the smaller result is the match that exists.
        const size_t exe = command.find(L".exe");
        const size_t upper = command.find(L".EXE");
        const size_t found = exe < upper ? exe : upper;
        path = found == std::wstring::npos ? command.substr(0, command.find(L' ')) : command.substr(0, found + 4);
    }
    const size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

std::wstring server_program_file(const std::wstring& prog_id) {
    CLSID class_id{};
    if (FAILED(::CLSIDFromProgID(prog_id.c_str(), &class_id))) return {};
    wchar_t id[64];
    ::StringFromGUID2(class_id, id, 64);
    const std::wstring key = L"CLSID\\" + std::wstring(id) + L"\\LocalServer32";
    wchar_t command[2048];
    DWORD size = sizeof command;
    // The size is in bytes, and a command too long for the buffer yields an empty name. Variables
    // stay unexpanded, which does no harm in the folder part because only the file name is kept.
    if (::RegGetValueW(HKEY_CLASSES_ROOT, key.c_str(), nullptr, RRF_RT_REG_SZ | RRF_RT_REG_EXPAND_SZ | RRF_NOEXPAND,
                       nullptr, command, &size) != ERROR_SUCCESS)
        return {};
    return program_file_of(command);
}

std::set<DWORD> processes_of(const std::wstring& program_file) {
    std::set<DWORD> ids;
    if (program_file.empty()) return ids;
    const win32::unique_handle snapshot(::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    if (!snapshot) return ids;
    PROCESSENTRY32W entry{};
    // Process32FirstW fails unless the structure's size is set.
    entry.dwSize = sizeof entry;
    for (BOOL more = ::Process32FirstW(snapshot.get(), &entry); more; more = ::Process32NextW(snapshot.get(), &entry))
        if (::_wcsicmp(entry.szExeFile, program_file.c_str()) == 0) ids.insert(entry.th32ProcessID);
    return ids;
}

struct WindowSearch {
    DWORD process;
    HWND found;
};

BOOL CALLBACK find_visible_window(HWND window, LPARAM context) {
    auto* search = reinterpret_cast<WindowSearch*>(context);
    DWORD owner = 0;
    ::GetWindowThreadProcessId(window, &owner);
    // TRUE continues the enumeration; FALSE below stops it at the first visible window of the
    // process.
    if (owner != search->process || !::IsWindowVisible(window)) return TRUE;
    search->found = window;
    return FALSE;
}

}  // namespace

// The zero timeout polls without blocking. With no process adopted, the answer is true.
bool OfficeProcess::alive() const { return !process_ || ::WaitForSingleObject(process_.get(), 0) == WAIT_TIMEOUT; }

bool OfficeProcess::end() const noexcept {
    if (!process_) return false;
    // A process that has already exited counts as ended, since terminating it again would fail.
    if (::WaitForSingleObject(process_.get(), 0) == WAIT_OBJECT_0) return true;
    return ::TerminateProcess(process_.get(), 1) != FALSE;
}

void OfficeProcess::bring_window_to_front() const noexcept {
    if (!process_) return;
    WindowSearch search{id_, nullptr};
    ::EnumWindows(find_visible_window, reinterpret_cast<LPARAM>(&search));
    if (search.found) ::SetForegroundWindow(search.found);
}

void OfficeProcess::adopt(DWORD id) {
    // SYNCHRONIZE is needed for the waits, PROCESS_TERMINATE for end. Id 0 or a failed open leaves
    // no process adopted.
    process_.reset(id ? ::OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, id) : nullptr);
    id_ = process_ ? id : 0;
}

ServerProcessWatch::ServerProcessWatch(const std::wstring& prog_id)
    : program_file_(server_program_file(prog_id)), before_(processes_of(program_file_)) {}

// With 100 running before, 100 and 240 now give 240; 100, 240 and 300 give 0, as does no new
// process.
DWORD ServerProcessWatch::new_process() const {
    DWORD found = 0;
    for (DWORD id : processes_of(program_file_)) {
        if (before_.count(id)) continue;
        if (found) return 0;  // more than one: not known which is the tool's
        found = id;
    }
    return found;
}

}  // namespace batch_print
