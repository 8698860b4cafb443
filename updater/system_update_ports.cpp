#include "system_update_ports.h"

#include <windows.h>

#include "file_replacement.h"
#include "process_stopping.h"
#include "program_launching.h"
#include "pumping_waits.h"
#include "win32/text_file_reader.h"
#include "win32/wide.h"
#include "win32/win32_error.h"

namespace updater {

bool SystemUpdatePorts::exists(const std::u16string& path) { return win32::file_exists(win32::wide(path)); }

std::vector<std::u16string> SystemUpdatePorts::read_lines(const std::u16string& path) {
    return win32::read_text_file_lines(win32::wide(path));
}

void SystemUpdatePorts::stop_by_name(std::u16string_view name) {
    terminate_processes_named(win32::wide(name), &terminated_);
}

void SystemUpdatePorts::wait_until_stopped() {
    wait_for_processes_to_exit(terminated_, kExitTimeoutMs);
    terminated_.clear();
}

void SystemUpdatePorts::delay(std::uint32_t milliseconds) { delay_handling_messages(milliseconds); }

std::u16string SystemUpdatePorts::full_path(const std::u16string& path) {
    const std::wstring relative = win32::wide(path);
    std::wstring full(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = ::GetFullPathNameW(relative.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
        if (length == 0) win32::throw_last_error(L"Cannot resolve \"" + relative + L"\".");
        if (length < full.size()) {
            full.resize(length);
            return win32::u16(full);
        }
        full.resize(length);
    }
}

void SystemUpdatePorts::replace(const std::u16string& source, const std::u16string& target) {
    replace_file(win32::wide(source), win32::wide(target));
}

void SystemUpdatePorts::launch(const std::u16string& program) { launch_program(win32::wide(program), L""); }

}  // namespace updater
