#pragma once
// Starting a program through the shell.
#include <string>

#include "updater/run/core/launcher.h"

namespace updater {

// Asks the system to start program_path (default verb, no working folder, shown normally),
// with parameters unless empty. Path and parameters are passed whole. Shows nothing; raises
// win32_error when the program could not be started.
void launch_program(const std::wstring& program_path, const std::wstring& parameters);

// The update run's launcher: the main program started through the shell, without parameters.
class ShellLauncher : public Launcher {
public:
    void launch(const std::u16string& program) override;
};

}  // namespace updater
