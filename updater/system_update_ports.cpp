#include "system_update_ports.h"

#include <windows.h>

#include "file_replacement.h"
#include "own_program.h"
#include "program_launching.h"
#include "pumping_waits.h"
#include "win32/buffer_call.h"
#include "win32/message_pump.h"
#include "win32/record_file.h"
#include "win32/text_file_reader.h"
#include "win32/wide.h"
#include "win32/win32_error.h"

namespace updater {
namespace {

// Another program has the file open without sharing, or holds a lock on part of it (the suite
// still writing the index, a virus scanner reading a new file).
bool is_in_use(DWORD code) { return code == ERROR_SHARING_VIOLATION || code == ERROR_LOCK_VIOLATION; }

// The failures of a replace that last a few seconds: the file is in use (a program still
// ending, a virus scanner reading the new file) or access to it is refused for now.
// ReplaceFileW reports a file in use as its own "unable to remove / move" codes.
bool is_brief_lock(DWORD code) {
    switch (code) {
        case ERROR_ACCESS_DENIED:
        case ERROR_UNABLE_TO_REMOVE_REPLACED:
        case ERROR_UNABLE_TO_MOVE_REPLACEMENT:
        case ERROR_UNABLE_TO_MOVE_REPLACEMENT_2: return true;
        default: return is_in_use(code);
    }
}

}  // namespace

SystemUpdatePorts::SystemUpdatePorts()
    : own_program_(own_program_path()), record_path_(win32::record_path(win32::wide(kUpdateRecordFile))) {}

bool SystemUpdatePorts::exists(const std::u16string& path) { return win32::file_exists(win32::wide(path)); }

std::vector<std::u16string> SystemUpdatePorts::read_lines(const std::u16string& path) {
    try {
        return win32::read_text_file_lines(win32::wide(path));
    } catch (const win32::win32_error& failure) {
        // Narrower than file_step: a refused access counts as lasting here, while a sharing or
        // lock violation counts as passing.
        throw FileFailed(failure.what(), is_in_use(failure.code()));
    }
}

void SystemUpdatePorts::stop_by_name(std::u16string_view name) {
    // Adds to the list that earlier calls began, so several names can be stopped first and then
    // waited for together.
    terminate_processes_named(win32::wide(name), &terminated_);
}

std::vector<StoppedProcess> SystemUpdatePorts::wait_until_stopped() {
    wait_for_processes_to_exit(terminated_, kExitTimeoutMs);
    std::vector<StoppedProcess> stopped;
    // A process that outlasts the timeout is no error here: it is reported with false as its last
    // value. This must be read before the list is cleared.
    for (const auto& process : terminated_)
        stopped.push_back({win32::u16(process.image_name), process.id, has_exited(process)});
    terminated_.clear();
    return stopped;
}

void SystemUpdatePorts::delay(std::uint32_t milliseconds) { delay_handling_messages(milliseconds); }

void SystemUpdatePorts::handle_pending_messages() { win32::process_pending_messages(); }

std::u16string SystemUpdatePorts::full_path(const std::u16string& path) {
    const std::wstring relative = win32::wide(path);
    const std::wstring full = win32::text_from_buffer_call(
        [&](wchar_t* buffer, DWORD size) { return ::GetFullPathNameW(relative.c_str(), size, buffer, nullptr); });
    // Thrown outside file_step, so the caller gets a win32_error and not a FileFailed.
    if (full.empty()) win32::throw_last_error(L"Cannot resolve \"" + relative + L"\".");
    return win32::u16(full);
}

void SystemUpdatePorts::replace(const std::u16string& source, const std::u16string& target) {
    const std::wstring target_path = win32::wide(target);
    try {
        if (is_own_program(target_path))
            replace_running_program(win32::wide(source), target_path);
        else
            replace_file(win32::wide(source), target_path);
    } catch (const win32::win32_error& failure) {
        throw FileFailed(failure.what(), is_brief_lock(failure.code()));
    }
}

void SystemUpdatePorts::launch(const std::u16string& program) { launch_program(win32::wide(program), L""); }

void SystemUpdatePorts::add(const std::vector<std::u16string>& fields) {
    // The time stamp is the first field: {a, b} is recorded as {stamp, a, b}.
    std::vector<std::u16string> line{win32::record_time_stamp()};
    line.insert(line.end(), fields.begin(), fields.end());
    win32::append_record_line(record_path_, line);
}

bool SystemUpdatePorts::is_own_program(const std::wstring& path) const {
    return ::CompareStringOrdinal(path.c_str(), static_cast<int>(path.size()), own_program_.c_str(),
                                  static_cast<int>(own_program_.size()), TRUE) == CSTR_EQUAL;
}

}  // namespace updater
