#include "install_folder.h"

#include <tlhelp32.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <stdexcept>

#include "common/path_comparison.h"
#include "win32/buffer_call.h"
#include "win32/unique_handle.h"
#include "win32/wide.h"

namespace updater_tests {
namespace fs = std::filesystem;

std::wstring built_program(const std::wstring& name) {
    std::wstring self(32768, L'\0');
    // The call returns the length written, so resizing drops the unused tail; otherwise rfind and
    // substr would work on a padded string.
    self.resize(::GetModuleFileNameW(nullptr, self.data(), static_cast<DWORD>(self.size())));
    return self.substr(0, self.rfind(L'\\') + 1) + name;
}

std::map<std::wstring, std::string> folder_contents(const std::wstring& folder) {
    std::map<std::wstring, std::string> contents;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        const std::wstring name = fs::relative(entry.path(), folder).wstring();
        // Folders get a marker instead of bytes, so a comparison also notices an empty folder
        // appearing or vanishing.
        contents[name] = entry.is_regular_file() ? test_support::read_file(entry.path().wstring()) : "<folder>";
    }
    return contents;
}

std::vector<std::wstring> file_names(const std::wstring& folder) {
    std::vector<std::wstring> names;
    for (const auto& [name, bytes] : folder_contents(folder)) names.push_back(name);
    return names;
}

std::vector<std::string> lines_of(const std::wstring& path) {
    std::istringstream in(test_support::read_file(path));
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

void copy_file(const std::wstring& from, const std::wstring& to) {
    if (!::CopyFileW(from.c_str(), to.c_str(), FALSE))
        throw std::runtime_error("cannot copy " + test_support::utf8(from));
}

std::wstring stand_in_as(const test_support::ScratchFolder& folder, const std::wstring& relative) {
    fs::create_directories(fs::path(folder.file(relative)).parent_path());
    copy_file(built_program(L"updater_stand_in.exe"), folder.file(relative));
    return folder.file(relative);
}

std::wstring short_path(const std::wstring& path) {
    return win32::text_from_buffer_call(
        [&](wchar_t* buffer, DWORD size) { return ::GetShortPathNameW(path.c_str(), buffer, size); });
}

win32::unique_handle open_unshared(const std::wstring& path) {
    return win32::unique_handle(
        ::CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr));
}

namespace {

// Calls with_process(process) for every running process whose program's path matches.
template <typename Matches, typename WithProcess>
void for_programs(Matches matches, WithProcess with_process) {
    const win32::unique_handle snapshot(::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof(entry);
    for (BOOL more = ::Process32FirstW(snapshot.get(), &entry); more; more = ::Process32NextW(snapshot.get(), &entry)) {
        const win32::unique_handle process(::OpenProcess(
            PROCESS_QUERY_LIMITED_INFORMATION | PROCESS_TERMINATE | SYNCHRONIZE, FALSE, entry.th32ProcessID));
        if (!process) continue;
        wchar_t image[32768];
        DWORD length = 32768;
        if (!::QueryFullProcessImageNameW(process.get(), 0, image, &length)) continue;
        if (!matches(win32::u16(std::wstring(image, length)))) continue;
        if (::WaitForSingleObject(process.get(), 0) == WAIT_TIMEOUT) with_process(process.get());
    }
}

}  // namespace

void end_programs_under(const std::wstring& folder) {
    const auto under_folder = [&](const std::u16string& path) {
        return paths::lies_inside_folder(path, win32::u16(folder));
    };
    for_programs(under_folder, [](HANDLE process) {
        ::TerminateProcess(process, 1);
        ::WaitForSingleObject(process, 5000);
    });
}

std::size_t programs_running(const std::wstring& program) {
    std::size_t count = 0;
    const auto running_it = [&](const std::u16string& path) { return paths::same_path(path, win32::u16(program)); };
    for_programs(running_it, [&](HANDLE) { ++count; });
    return count;
}

namespace {

std::wstring wine_prefix() {
    const wchar_t* prefix = _wgetenv(L"WINEPREFIX");
    if (!prefix) throw std::runtime_error("WINEPREFIX is not set: drive links are Wine's");
    return prefix;
}

// Wine gives no exit code of a Unix program, and its handle may be signalled once the program
// is started: the caller waits for what the command does.
void start_unix_command(const std::wstring& command) {
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION started{};
    std::wstring line = L"/bin/sh -c \"" + command + L"\"";
    if (!::CreateProcessW(L"Z:\\bin\\sh", line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                          &started))
        throw std::runtime_error("cannot start /bin/sh");
    ::CloseHandle(started.hThread);
    ::CloseHandle(started.hProcess);
}

bool reachable(const std::wstring& root) { return ::GetFileAttributesW(root.c_str()) != INVALID_FILE_ATTRIBUTES; }

}  // namespace

MappedDrive::MappedDrive(wchar_t letter, const std::wstring& folder)
    : link_(wine_prefix() + L"/dosdevices/" + std::wstring(1, letter) + L":"), root_(std::wstring(1, letter) + L":\\") {
    if (folder.size() < 3 || ::towupper(folder[0]) != L'C') throw std::runtime_error("not a folder on C:");
    std::wstring target = wine_prefix() + L"/drive_c/" + folder.substr(3);
    std::replace(target.begin(), target.end(), L'\\', L'/');
    start_unix_command(L"ln -sfn '" + target + L"' '" + link_ + L"'");
    if (!test_support::eventually([&] { return reachable(root_); }))
        throw std::runtime_error("the drive link was not made");
}

MappedDrive::~MappedDrive() {
    // Should it stay, the next mapping of the letter in this test prefix replaces it.
    try {
        start_unix_command(L"rm -f '" + link_ + L"'");
        test_support::eventually([&] { return !reachable(root_); });
    } catch (...) {
    }
}

// app_ is built from scratch_, which must therefore stay declared before it.
InstallFolder::InstallFolder() : app_(scratch_.path() + L"app\\") {
    for (const auto* folder : {L"", L"sub", L"NetUpdate", L"NetUpdate\\sub"}) fs::create_directories(app_ + folder);
    copy_file(built_program(L"Kestrow.exe"), app_ + L"Kestrow.exe");
}

InstallFolder::~InstallFolder() {
    // The body runs before the members are destroyed, so programs are ended while scratch_ still
    // exists; a running executable's file cannot be deleted.
    started_.clear();
    end_programs_under(app_);
}

void InstallFolder::add_stand_in(const std::wstring& exe_name) {
    copy_file(built_program(L"updater_stand_in.exe"), app_ + exe_name);
}

test_support::ChildProcess& InstallFolder::start(const std::wstring& exe_name) {
    auto& child = started_[exe_name];
    child = std::make_unique<test_support::ChildProcess>(app_ + exe_name);
    const std::wstring starts = app_ + exe_name.substr(0, exe_name.rfind(L'.')) + L".starts";
    if (!test_support::eventually([&] { return test_support::exists(starts); }))
        throw std::runtime_error("stand-in did not start: " + test_support::utf8(exe_name));
    return *child;
}

void stage_numbered_files(const std::wstring& app, int count) {
    fs::create_directories(app + L"many");
    fs::create_directories(app + L"NetUpdate\\many");
    std::string index;
    for (int i = 0; i < count; ++i) {
        const std::wstring name = L"many\\f" + std::to_wstring(i) + L".txt";
        test_support::write_file(app + name, "old " + test_support::utf8(name));
        test_support::write_file(app + L"NetUpdate\\" + name, "new " + test_support::utf8(name));
        index += test_support::utf8(name) + "\t1\r\n";
    }
    test_support::write_file(app + L"NetUpdate\\NowUpdateFile.Txt", index);
}

NumberedFiles numbered_files(const std::wstring& app, int count) {
    NumberedFiles state;
    for (int i = 0; i < count; ++i) {
        const std::wstring name = L"many\\f" + std::to_wstring(i) + L".txt";
        const std::wstring path = app + name;
        const std::string bytes = test_support::read_file(path);
        if (bytes == "old " + test_support::utf8(name))
            ++state.old_files;
        else if (bytes == "new " + test_support::utf8(name))
            ++state.new_files;
        else
            state.broken.push_back(test_support::utf8(name) + (test_support::exists(path) ? " torn" : " missing"));
    }
    return state;
}

namespace {

// Read beside the updater, which appends to it, renames and removes it meanwhile.
std::string read_shared(const std::wstring& path) {
    const win32::unique_handle file(::CreateFileW(path.c_str(), GENERIC_READ,
                                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                                  OPEN_EXISTING, 0, nullptr));
    std::string bytes;
    char buffer[65536];
    DWORD read = 0;
    while (file && ::ReadFile(file.get(), buffer, sizeof(buffer), &read, nullptr) && read > 0)
        bytes.append(buffer, read);
    return bytes;
}

}  // namespace

JournalProgress journal_progress(const std::wstring& app, DWORD pid) {
    const std::string bytes = read_shared(app + L"KestrowUpdate.journal");
    JournalProgress progress;
    if (bytes.find(".~" + std::to_string(pid) + "-") == std::string::npos) return progress;
    progress.written = true;
    std::istringstream lines(bytes);
    for (std::string line; std::getline(lines, line);) {
        if (line.starts_with("swapped\t")) ++progress.swapped;
        if (line.starts_with("whole")) progress.whole = true;
    }
    if (progress.whole) ++progress.swapped;
    return progress;
}

std::vector<std::wstring> logon_entries_starting(const std::wstring& program) {
    HKEY opened = nullptr;
    if (::RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Run", 0, KEY_QUERY_VALUE,
                        &opened) != ERROR_SUCCESS)
        return {};
    const win32::unique_registry_key key(opened);
    std::vector<std::wstring> entries;
    for (DWORD at = 0;; ++at) {
        wchar_t name[256];
        DWORD name_size = 256, type = 0;
        wchar_t data[4096] = {};
        DWORD data_size = sizeof(data) - sizeof(wchar_t);
        if (::RegEnumValueW(key.get(), at, name, &name_size, nullptr, &type, reinterpret_cast<BYTE*>(data),
                            &data_size) != ERROR_SUCCESS)
            return entries;
        const std::wstring command(data);
        if (type == REG_SZ && command.starts_with(L"\"" + program + L"\"")) entries.push_back(command);
    }
}

}  // namespace updater_tests
