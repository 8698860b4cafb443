#pragma once
// Kestrow started by its logon entry: it sets the program folder right without a window, shows a
// message only when that fails, and starts nothing.
#include <string>

namespace updater {

// The program's exit code: 0 once the folder is whole, 1 when it could not be set right.
int run_logon_recovery(const std::wstring& program_folder);

}  // namespace updater
