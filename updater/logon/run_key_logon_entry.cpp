#include "updater/logon/run_key_logon_entry.h"

#include <windows.h>
#include <shellapi.h>

#include <memory>

#include "updater/lock/core/update_lock_name.h"
#include "updater/lock/program_folder_key.h"
#include "updater/outside_names.h"
#include "updater/program_folder/executable_folder.h"
#include "win32/buffer_call.h"
#include "win32/unique_handle.h"
#include "win32/wide.h"
#include "win32/win32_error.h"

namespace updater {
namespace {

const std::wstring& run_key() {
    static const std::wstring key = win32::wide(kLogonEntryKey);
    return key;
}

void check(LSTATUS status, const std::wstring& context) {
    if (status != ERROR_SUCCESS) throw win32::win32_error(context, static_cast<DWORD>(status));
}

// The shell runs a logon entry's command line of at most 260 characters: a program deeper than
// that is named by its short form, where the volume gives one.
std::wstring logon_command() {
    constexpr std::size_t kLongestCommand = 260;
    const std::wstring argument = L" " + win32::wide(kLogonRecoveryArgument);
    std::wstring program = own_program_path();
    if (program.size() + 2 + argument.size() > kLongestCommand) {
        const std::wstring short_form = win32::text_from_buffer_call(
            [&](wchar_t* buffer, DWORD size) { return ::GetShortPathNameW(program.c_str(), buffer, size); });
        if (!short_form.empty() && short_form.size() < program.size()) program = short_form;
    }
    return L"\"" + program + L"\"" + argument;
}

}  // namespace

RunKeyLogonEntry::RunKeyLogonEntry(const std::wstring& program_folder)
    : value_name_(win32::wide(logon_entry_name(program_folder_key(program_folder)))) {}

void RunKeyLogonEntry::add() {
    const std::wstring command = logon_command();
    HKEY opened = nullptr;
    check(::RegCreateKeyExW(HKEY_CURRENT_USER, run_key().c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &opened,
                            nullptr),
          L"Cannot open the logon entries.");
    const win32::unique_registry_key key(opened);
    check(::RegSetValueExW(key.get(), value_name_.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(command.c_str()),
                           static_cast<DWORD>((command.size() + 1) * sizeof(wchar_t))),
          L"Cannot write the logon entry \"" + value_name_ + L"\".");
}

void RunKeyLogonEntry::remove() {
    HKEY opened = nullptr;
    const LSTATUS status = ::RegOpenKeyExW(HKEY_CURRENT_USER, run_key().c_str(), 0, KEY_SET_VALUE, &opened);
    if (status == ERROR_FILE_NOT_FOUND) return;
    check(status, L"Cannot open the logon entries.");
    const win32::unique_registry_key key(opened);
    const LSTATUS removed = ::RegDeleteValueW(key.get(), value_name_.c_str());
    if (removed != ERROR_FILE_NOT_FOUND) check(removed, L"Cannot remove the logon entry \"" + value_name_ + L"\".");
}

bool started_for_logon_recovery() {
    int count = 0;
    const std::unique_ptr<LPWSTR, decltype(&::LocalFree)> arguments(::CommandLineToArgvW(::GetCommandLineW(), &count),
                                                                    &::LocalFree);
    return arguments && count == 2 && std::wstring(arguments.get()[1]) == win32::wide(kLogonRecoveryArgument);
}

}  // namespace updater
