#pragma once
// Starting a program through the shell.
#include <string>

// Asks the shell to start ProgramPath (default verb, no working folder, shown normally),
// with Parameters unless empty. Path and parameters are passed whole. Reports nothing.
void LaunchProgram(const std::wstring& ProgramPath, const std::wstring& Parameters);
