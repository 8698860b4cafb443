// A launcher as some Office installs register instead of Office itself: started by COM with the
// program to start and its switches ("C:\...\WordStandIn.exe" -Embedding), it starts that
// program and ends at once, so the process that serves the class is not the one COM started.
#include <windows.h>

#include <string>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR arguments, int) {
    std::wstring command(arguments);
    if (command.empty()) return 2;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!::CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
        return 1;
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
    return 0;
}
