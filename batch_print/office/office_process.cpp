#include "batch_print/office/office_process.h"

#include <objbase.h>
#include <tlhelp32.h>

#include <cwchar>
#include <map>
#include <string_view>

#include "batch_print/office/core/server_program_path.h"
#include "common/path_parts.h"
#include "win32/long_path.h"
#include "win32/wide.h"

namespace batch_print {
namespace {

// The default value of a key in one registry view, with environment variables expanded; empty
// when the view has none.
std::wstring default_value(HKEY root, const std::wstring& key, REGSAM view) {
    HKEY opened = nullptr;
    if (::RegOpenKeyExW(root, key.c_str(), 0, KEY_QUERY_VALUE | view, &opened) != ERROR_SUCCESS) return {};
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

// Where per-user installs register their classes; Windows reads it before the machine's.
constexpr wchar_t kUserClasses[] = L"Software\\Classes\\";

// The file name of a program path as the process list shows it: short names made long where the
// file is there to ask ("C:\PROGRA~2\MICROS~1\Office16\WINWORD.EXE" -> "WINWORD.EXE").
std::wstring program_file_of(const std::u16string& path) {
    return win32::wide(paths::file_name(win32::u16(win32::long_path(win32::wide(path)))));
}

// COM starts a class registered in either registry view: the user's classes are read first (a
// per-user registration may lack a usable server entry; the machine's then serves), then the
// program's own view, then the other one (a 32-bit Office on 64-bit Windows registers in the
// 32-bit view).
std::wstring server_command(const std::wstring& prog_id) {
    const std::optional<CLSID> class_id = registered_class(prog_id);
    if (!class_id) return {};
    wchar_t id[64];
    ::StringFromGUID2(*class_id, id, 64);
    const std::wstring key = L"CLSID\\" + std::wstring(id) + L"\\LocalServer32";
    constexpr REGSAM own_view = sizeof(void*) == 8 ? KEY_WOW64_64KEY : KEY_WOW64_32KEY;
    constexpr REGSAM other_view = sizeof(void*) == 8 ? KEY_WOW64_32KEY : KEY_WOW64_64KEY;
    std::wstring command = default_value(HKEY_CURRENT_USER, kUserClasses + key, 0);
    for (const REGSAM view : {own_view, other_view})
        if (command.empty()) command = default_value(HKEY_CLASSES_ROOT, key, view);
    return command;
}

// The file names of the programs that the class's server registration names, long names written
// out ("EXCEL.EXE"): the server program first, then, for a launcher, the programs it is given.
// Empty when the class or its server entry is not found.
std::vector<std::wstring> registered_program_files(const std::wstring& prog_id) {
    std::vector<std::wstring> files;
    for (const std::u16string& path : named_program_paths(win32::u16(server_command(prog_id))))
        files.push_back(program_file_of(path));
    return files;
}

// The one of them that serves: the last (the one a launcher starts, else the server program
// itself); empty when none is named.
std::wstring serving_one_of(const std::vector<std::wstring>& program_files) {
    return program_files.empty() ? std::wstring() : program_files.back();
}

struct ProcessEntry {
    DWORD parent = 0;
    std::wstring program_file;
};

// Every running process by id.
std::map<DWORD, ProcessEntry> running_processes() {
    std::map<DWORD, ProcessEntry> processes;
    const win32::unique_handle snapshot(::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    if (!snapshot) return processes;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = ::Process32FirstW(snapshot.get(), &entry); more; more = ::Process32NextW(snapshot.get(), &entry))
        processes[entry.th32ProcessID] = {entry.th32ParentProcessID, entry.szExeFile};
    return processes;
}

std::set<DWORD> ids_of(const std::map<DWORD, ProcessEntry>& processes) {
    std::set<DWORD> ids;
    for (const auto& [id, entry] : processes) ids.insert(id);
    return ids;
}

struct WindowSearch {
    DWORD process;
    HWND found;
};

bool visible_window_of(HWND window, DWORD process) {
    DWORD owner = 0;
    ::GetWindowThreadProcessId(window, &owner);
    return owner == process && ::IsWindowVisible(window);
}

BOOL CALLBACK find_visible_window(HWND window, LPARAM context) {
    auto* search = reinterpret_cast<WindowSearch*>(context);
    if (!visible_window_of(window, search->process)) return TRUE;
    search->found = window;
    return FALSE;
}

bool is_dialog_box(HWND window) {
    wchar_t name[16];
    return ::GetClassNameW(window, name, 16) && std::wstring_view(name) == L"#32770";
}

BOOL CALLBACK find_window_of_its_own(HWND window, LPARAM context) {
    auto* search = reinterpret_cast<WindowSearch*>(context);
    if (!visible_window_of(window, search->process) || ::GetWindow(window, GW_OWNER) || is_dialog_box(window))
        return TRUE;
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

std::optional<bool> OfficeProcess::shows_window_of_its_own() const noexcept {
    if (!process_) return std::nullopt;
    WindowSearch search{id_, nullptr};
    ::EnumWindows(find_window_of_its_own, reinterpret_cast<LPARAM>(&search));
    return search.found != nullptr;
}

void OfficeProcess::adopt(DWORD id) {
    process_.reset(id ? ::OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, id) : nullptr);
    if (process_ && ::WaitForSingleObject(process_.get(), 0) == WAIT_OBJECT_0) process_.reset();
    id_ = process_ ? id : 0;
}

std::optional<CLSID> registered_class(const std::wstring& prog_id) {
    CLSID class_id{};
    // A per-user identifier may only name its current version.
    for (const std::wstring& name :
         {prog_id, default_value(HKEY_CURRENT_USER, kUserClasses + prog_id + L"\\CurVer", 0)}) {
        if (name.empty()) continue;
        const std::wstring id = default_value(HKEY_CURRENT_USER, kUserClasses + name + L"\\CLSID", 0);
        if (!id.empty() && SUCCEEDED(::CLSIDFromString(id.c_str(), &class_id))) return class_id;
    }
    if (SUCCEEDED(::CLSIDFromProgID(prog_id.c_str(), &class_id))) return class_id;
    return std::nullopt;
}

std::wstring serving_program_file(const std::wstring& prog_id) {
    return serving_one_of(registered_program_files(prog_id));
}

ServerProcessWatch::ServerProcessWatch(const std::wstring& prog_id)
    : program_files_(registered_program_files(prog_id)), before_(ids_of(running_processes())) {}

std::wstring ServerProcessWatch::serving_program_file() const { return serving_one_of(program_files_); }

DWORD ServerProcessWatch::new_process() const {
    if (program_files_.empty()) return 0;
    const std::map<DWORD, ProcessEntry> now = running_processes();
    const auto is_new = [&](DWORD id) { return !before_.count(id); };
    const auto is_named = [&](const ProcessEntry& entry) {
        for (const std::wstring& file : program_files_)
            if (::_wcsicmp(entry.program_file.c_str(), file.c_str()) == 0) return true;
        return false;
    };
    // The new processes of the registered server program; a launcher among them has started the
    // one that serves.
    std::set<DWORD> serving;
    for (const auto& [id, entry] : now)
        if (is_new(id) && ::_wcsicmp(entry.program_file.c_str(), program_files_.front().c_str()) == 0)
            serving.insert(id);
    std::set<DWORD> launchers;
    std::set<DWORD> started;
    for (const auto& [id, entry] : now)
        if (is_new(id) && serving.count(entry.parent)) {
            launchers.insert(entry.parent);
            started.insert(id);
        }
    for (const DWORD launcher : launchers) serving.erase(launcher);
    serving.insert(started.begin(), started.end());
    // A launcher that has ended already: its child is the one new process of a program the
    // registration names whose parent began and ended during the creation. Any other program is
    // not the tool's to end.
    if (serving.empty())
        for (const auto& [id, entry] : now)
            if (is_new(id) && is_new(entry.parent) && !now.count(entry.parent) && is_named(entry)) serving.insert(id);
    return serving.size() == 1 ? *serving.begin() : 0;  // more than one: not known which is the tool's
}

}  // namespace batch_print
