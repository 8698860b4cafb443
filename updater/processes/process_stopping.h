#pragma once
// Stopping the suite's running programs by executable name.
#include <windows.h>

#include <string>
#include <string_view>
#include <vector>

#include "updater/processes/core/process_stopper.h"
#include "win32/unique_handle.h"

namespace updater {

struct TerminatedProcess {
    win32::unique_handle handle;  // to wait for its end
    std::wstring image_name;
    DWORD id = 0;
};

// Terminates every process whose executable file name contains name (a to z compared without
// case) and gives their number. A process that cannot be opened or terminated is passed
// over. Termination completes asynchronously: the terminated processes are handed back in
// terminated, when given, so that the caller can wait for them to exit.
int terminate_processes_named(const std::wstring& name, std::vector<TerminatedProcess>* terminated = nullptr);

// Waits, handling window messages, until the processes have exited or the timeout has passed;
// true when all have exited.
bool wait_for_processes_to_exit(const std::vector<TerminatedProcess>& processes, DWORD timeout_ms);

bool has_exited(const TerminatedProcess& process);

// The update run's process stopper: terminates, then waits for the terminated processes.
class TerminatingProcessStopper : public ProcessStopper {
public:
    // After the fixed delay, terminated processes get this long in all to exit.
    static constexpr DWORD kExitTimeoutMs = 10000;

    void stop_by_name(std::u16string_view name) override;
    std::vector<StoppedProcess> wait_until_stopped() override;

private:
    std::vector<TerminatedProcess> terminated_;
};

}  // namespace updater
