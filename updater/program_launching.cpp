#include "program_launching.h"

#include <windows.h>
#include <shellapi.h>

namespace updater {

void launch_program(const std::wstring& program_path, const std::wstring& parameters) {
    ::ShellExecuteW(nullptr, nullptr, program_path.c_str(), parameters.empty() ? nullptr : parameters.c_str(), nullptr,
                    SW_SHOWNORMAL);
}

}  // namespace updater
