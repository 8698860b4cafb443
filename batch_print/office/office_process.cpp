#include "batch_print/office/office_process.h"

#include <objbase.h>
#include <tlhelp32.h>

#include <cwchar>

#include "batch_print/core/server_command.h"
#include "win32/long_path.h"
#include "win32/wide.h"

namespace batch_print {
namespace {

// The class's LocalServer32 command in one registry view; empty when that view has none.
std::wstring server_command(const std::wstring& key, REGSAM view) {
    HKEY opened = nullptr;
    if (::RegOpenKeyExW(HKEY_CLASSES_ROOT, key.c_str(), 0, KEY_QUERY_VALUE | view, &opened) != ERROR_SUCCESS) return {};
    const win32::unique_registry_key server(opened);
    wchar_t command[2048];
    DWORD size = sizeof command - sizeof(wchar_t);
    DWORD type = 0;
    if (::RegQueryValueExW(server.get(), nullptr, nullptr, &type, reinterpret_cast<BYTE*>(command), &size) !=
            ERROR_SUCCESS ||
        (type != REG_SZ && type != REG_EXPAND_SZ))
        return {};
    command[size / sizeof(wchar_t)] = L'\0';
    if (type != REG_EXPAND_SZ) return command;
    wchar_t expanded[4096];
    const DWORD length = ::ExpandEnvironmentStringsW(command, expanded, 4096);
    return length && length <= 4096 ? expanded : command;
}

// The program's file name as the process list shows it: short names made long where the file
// is there to ask ("C:\PROGRA~2\MICROS~1\Office16\WINWORD.EXE" -> "WINWORD.EXE").
std::wstring program_file_of(const std::wstring& command) {
    const std::wstring path = win32::wide(server_program_path(win32::u16(command)));
    return win32::wide(file_name_of(win32::u16(win32::long_path(path))));
}

// COM starts a class registered in either registry view: the program's own view is read first,
// then the other one (a 32-bit Office on 64-bit Windows registers in the 32-bit view).
std::wstring server_program_file(const std::wstring& prog_id) {
    CLSID class_id{};
    if (FAILED(::CLSIDFromProgID(prog_id.c_str(), &class_id))) return {};
    wchar_t id[64];
    ::StringFromGUID2(class_id, id, 64);
    const std::wstring key = L"CLSID\\" + std::wstring(id) + L"\\LocalServer32";
    constexpr REGSAM own_view = sizeof(void*) == 8 ? KEY_WOW64_64KEY : KEY_WOW64_32KEY;
    constexpr REGSAM other_view = sizeof(void*) == 8 ? KEY_WOW64_32KEY : KEY_WOW64_64KEY;
    for (const REGSAM view : {own_view, other_view}) {
        const std::wstring command = server_command(key, view);
        if (!command.empty()) return program_file_of(command);
    }
    return {};
}

std::set<DWORD> processes_of(const std::wstring& program_file) {
    std::set<DWORD> ids;
    if (program_file.empty()) return ids;
    const win32::unique_handle snapshot(::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    if (!snapshot) return ids;
    PROCESSENTRY32W entry{};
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
    if (owner != search->process || !::IsWindowVisible(window)) return TRUE;
    search->found = window;
    return FALSE;
}

}  // namespace

bool OfficeProcess::alive() const { return !process_ || ::WaitForSingleObject(process_.get(), 0) == WAIT_TIMEOUT; }

bool OfficeProcess::end() const noexcept {
    if (!process_) return false;
    if (::WaitForSingleObject(process_.get(), 0) == WAIT_OBJECT_0) return false;
    return ::TerminateProcess(process_.get(), 1) != FALSE;
}

void OfficeProcess::bring_window_to_front() const noexcept {
    if (!process_) return;
    WindowSearch search{id_, nullptr};
    ::EnumWindows(find_visible_window, reinterpret_cast<LPARAM>(&search));
    if (search.found) ::SetForegroundWindow(search.found);
}

void OfficeProcess::adopt(DWORD id) {
    process_.reset(id ? ::OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, id) : nullptr);
    if (process_ && ::WaitForSingleObject(process_.get(), 0) == WAIT_OBJECT_0) process_.reset();
    id_ = process_ ? id : 0;
}

ServerProcessWatch::ServerProcessWatch(const std::wstring& prog_id)
    : program_file_(server_program_file(prog_id)), before_(processes_of(program_file_)) {}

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
