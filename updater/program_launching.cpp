#include "program_launching.h"

#include <windows.h>
#include <shellapi.h>

void LaunchProgram(const std::wstring& ProgramPath, const std::wstring& Parameters) {
    ::ShellExecuteW(nullptr, nullptr, ProgramPath.c_str(), Parameters.empty() ? nullptr : Parameters.c_str(), nullptr,
                    SW_SHOWNORMAL);
}
