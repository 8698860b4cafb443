#include "updater/processes/process_stopping.h"

#include <tlhelp32.h>

#include "updater/processes/core/process_name_match.h"
#include "updater/waiting/waits_handling_messages.h"
#include "win32/wide.h"

namespace updater {

// The snapshot entry has the platform's size: 556 bytes in a 32-bit program, 568 in a 64-bit one.
static_assert(sizeof(PROCESSENTRY32W) == (sizeof(void*) == 4 ? 556 : 568));

int terminate_processes_named(const std::wstring& name, std::vector<TerminatedProcess>* terminated) {
    int count = 0;
    const win32::unique_handle snapshot(::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    if (!snapshot) return count;

    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof(entry);
    for (BOOL more = ::Process32FirstW(snapshot.get(), &entry); more; more = ::Process32NextW(snapshot.get(), &entry)) {
        if (!image_name_matches(win32::u16(entry.szExeFile), win32::u16(name))) continue;
        // Only the rights the steps below use: terminate, read the exit code, wait for the end.
        win32::unique_handle process(::OpenProcess(PROCESS_TERMINATE | PROCESS_QUERY_LIMITED_INFORMATION | SYNCHRONIZE,
                                                   FALSE, entry.th32ProcessID));
        if (!process) continue;
        DWORD exit_code = 0;
        ::GetExitCodeProcess(process.get(), &exit_code);
        if (!::TerminateProcess(process.get(), exit_code)) continue;
        ++count;
        if (terminated) terminated->push_back({std::move(process), entry.szExeFile, entry.th32ProcessID});
    }
    return count;
}

bool wait_for_processes_to_exit(const std::vector<TerminatedProcess>& processes, DWORD timeout_ms) {
    std::vector<HANDLE> handles;
    for (const auto& process : processes) handles.push_back(process.handle.get());
    return wait_for_objects_handling_messages(std::move(handles), timeout_ms);
}

bool has_exited(const TerminatedProcess& process) {
    return ::WaitForSingleObject(process.handle.get(), 0) == WAIT_OBJECT_0;
}

void TerminatingProcessStopper::stop_by_name(std::u16string_view name) {
    terminate_processes_named(win32::wide(name), &terminated_);
}

std::vector<StoppedProcess> TerminatingProcessStopper::wait_until_stopped() {
    wait_for_processes_to_exit(terminated_, kExitTimeoutMs);
    std::vector<StoppedProcess> stopped;
    for (const auto& process : terminated_)
        stopped.push_back({win32::u16(process.image_name), process.id, has_exited(process)});
    terminated_.clear();
    return stopped;
}

}  // namespace updater
