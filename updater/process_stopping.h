#pragma once
// Stopping the suite's running programs by executable name.
#include <windows.h>

#include <string>
#include <vector>

#include "win32/unique_handle.h"

// Terminates every process whose executable file name contains Name (a to z compared without
// case) and gives their number. A process that cannot be opened or terminated is passed
// over. Termination completes asynchronously: the terminated processes are handed back in
// Terminated, when given, so that the caller can wait for them to exit.
int TerminateProcessesByName(const std::wstring& Name, std::vector<win32::unique_handle>* Terminated = nullptr);

namespace updater {

// Waits, handling window messages, until the processes have exited or the timeout has passed.
bool wait_for_processes_to_exit(const std::vector<win32::unique_handle>& processes, DWORD timeout_ms);

}  // namespace updater
