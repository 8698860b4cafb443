#include "updater/run/windows_ports.h"

#include <windows.h>

#include "updater/replacement/leftover_removal.h"
#include "updater/run/program_launching.h"
#include "updater/replacement/windows_file_system.h"
#include "updater/waiting/waits_handling_messages.h"
#include "win32/buffer_call.h"
#include "win32/message_loops.h"
#include "win32/record_appending.h"
#include "win32/text_file_reader.h"
#include "win32/wide.h"
#include "win32/win32_error.h"

namespace updater {
namespace {

// Another program has the file open without sharing, or holds a lock on part of it (the suite
// still writing the index, a virus scanner reading a new file).
bool is_in_use(DWORD code) { return code == ERROR_SHARING_VIOLATION || code == ERROR_LOCK_VIOLATION; }

// The failures of a file step that last a few seconds: the file is in use (a program still
// ending, a virus scanner reading the new file) or access to it is refused for now.
bool is_brief_lock(DWORD code) { return code == ERROR_ACCESS_DENIED || is_in_use(code); }

// Runs a file step, its failure told as the update's file failure.
template <typename Step>
auto file_step(Step&& step) {
    try {
        return step();
    } catch (const win32::win32_error& failure) {
        throw FileFailed(failure.what(), is_brief_lock(failure.code()));
    }
}

}  // namespace

UpdateRunOnWindows::UpdateRunOnWindows() : record_path_(win32::record_path(win32::wide(kUpdateRecordFile))) {}

bool UpdateRunOnWindows::exists(const std::u16string& path) { return win32::file_exists(win32::wide(path)); }

std::vector<std::u16string> UpdateRunOnWindows::read_lines(const std::u16string& path) {
    try {
        return win32::read_text_file_lines(win32::wide(path));
    } catch (const win32::win32_error& failure) {
        throw FileFailed(failure.what(), is_in_use(failure.code()));
    }
}

void UpdateRunOnWindows::stop_by_name(std::u16string_view name) {
    terminate_processes_named(win32::wide(name), &terminated_);
}

std::vector<StoppedProcess> UpdateRunOnWindows::wait_until_stopped() {
    wait_for_processes_to_exit(terminated_, kExitTimeoutMs);
    std::vector<StoppedProcess> stopped;
    for (const auto& process : terminated_)
        stopped.push_back({win32::u16(process.image_name), process.id, has_exited(process)});
    terminated_.clear();
    return stopped;
}

void UpdateRunOnWindows::delay(std::uint32_t milliseconds) { delay_handling_messages(milliseconds); }

void UpdateRunOnWindows::handle_pending_messages() { win32::process_pending_messages(); }

std::u16string UpdateRunOnWindows::full_path(const std::u16string& path) {
    const std::wstring relative = win32::wide(path);
    const std::wstring full = win32::text_from_buffer_call(
        [&](wchar_t* buffer, DWORD size) { return ::GetFullPathNameW(relative.c_str(), size, buffer, nullptr); });
    if (full.empty()) win32::throw_last_error(L"Cannot resolve \"" + relative + L"\".");
    return win32::u16(full);
}

std::uint32_t UpdateRunOnWindows::process_id() { return ::GetCurrentProcessId(); }

bool UpdateRunOnWindows::copy_beside(const std::u16string& source, const std::u16string& copy,
                                     const std::u16string& target) {
    return file_step([&] { return copy_to_new_file(win32::wide(source), win32::wide(copy), win32::wide(target)); });
}

void UpdateRunOnWindows::rename(const std::u16string& from, const std::u16string& to) {
    file_step([&] { rename_file(win32::wide(from), win32::wide(to)); });
}

void UpdateRunOnWindows::replace(const std::u16string& from, const std::u16string& to) {
    file_step([&] { move_into_place(win32::wide(from), win32::wide(to)); });
}

void UpdateRunOnWindows::keep_as_backup(const std::u16string& target, const std::u16string& backup) {
    file_step([&] { updater::keep_as_backup(win32::wide(target), win32::wide(backup)); });
}

bool UpdateRunOnWindows::same_file(const std::u16string& a, const std::u16string& b) {
    return updater::same_file(win32::wide(a), win32::wide(b));
}

void UpdateRunOnWindows::remove(const std::u16string& path) {
    journal_appender_.close();  // it may be the journal
    file_step([&] { remove_file(win32::wide(path)); });
}

void UpdateRunOnWindows::hide(const std::u16string& path) {
    file_step([&] { hide_file(win32::wide(path)); });
}

void UpdateRunOnWindows::write_journal(const std::u16string& path, const std::vector<std::u16string>& lines) {
    journal_appender_.close();
    file_step([&] { write_text_file_whole(win32::wide(path), lines); });
}

void UpdateRunOnWindows::append_to_journal(const std::u16string& path, const std::u16string& line) {
    file_step([&] { journal_appender_.append(win32::wide(path), line); });
}

std::optional<std::vector<std::u16string>> UpdateRunOnWindows::read_journal(const std::u16string& path) {
    const std::wstring file = win32::wide(path);
    if (!win32::file_exists(file)) return std::nullopt;
    return file_step([&] { return win32::read_text_file_lines(file); });
}

void UpdateRunOnWindows::remove_leftovers(const std::u16string& folder) {
    remove_update_leftovers(win32::wide(folder));
}

void UpdateRunOnWindows::launch(const std::u16string& program) { launch_program(win32::wide(program), L""); }

void UpdateRunOnWindows::add(const std::vector<std::u16string>& fields) {
    std::vector<std::u16string> line{win32::record_time_stamp()};
    line.insert(line.end(), fields.begin(), fields.end());
    win32::append_record_line(record_path_, line);
}

}  // namespace updater
