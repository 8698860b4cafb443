#include "updater/run/program_launching.h"

#include <windows.h>
#include <shellapi.h>

#include "win32/wide.h"
#include "win32/win32_error.h"

namespace updater {

void launch_program(const std::wstring& program_path, const std::wstring& parameters) {
    const HINSTANCE result = ::ShellExecuteW(nullptr, nullptr, program_path.c_str(),
                                             parameters.empty() ? nullptr : parameters.c_str(), nullptr, SW_SHOWNORMAL);
    // A value above 32 means started; the system's last error says why it was not.
    if (reinterpret_cast<INT_PTR>(result) > 32) return;
    const DWORD error = ::GetLastError();
    throw win32::win32_error(L"Cannot start \"" + program_path + L"\".",
                             error ? error : static_cast<DWORD>(reinterpret_cast<INT_PTR>(result)));
}

void ShellLauncher::launch(const std::u16string& program) { launch_program(win32::wide(program), L""); }

}  // namespace updater
