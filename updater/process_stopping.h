#pragma once
// Stopping the suite's running programs by executable name.
#include <windows.h>

#include <string>
#include <vector>

#include "win32/unique_handle.h"

namespace updater {

// Terminates every process whose executable file name contains name (a to z compared without
// case) and gives their number. A process that cannot be opened or terminated is passed
// over. Termination completes asynchronously: the terminated processes are handed back in
// terminated, when given, so that the caller can wait for them to exit.
int terminate_processes_named(const std::wstring& name, std::vector<win32::unique_handle>* terminated = nullptr);

// Waits, handling window messages, until the processes have exited or the timeout has passed.
bool wait_for_processes_to_exit(const std::vector<win32::unique_handle>& processes, DWORD timeout_ms);

}  // namespace updater
