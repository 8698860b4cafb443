// A launcher as some Office installs register instead of Office itself: started by COM with the
// program to start and its switches ("C:\...\office\WINWORD.EXE" -Embedding), it starts that
// program and ends, so the process that serves the class is not the one COM started.
//
// It ends once the stand-in has registered its class and a little more: Wine's COM gives up
// when the process it started ends before the class is there, and looks again once a second.
#include <windows.h>

#include <string>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR arguments, int) {
    std::wstring command(arguments);
    if (command.empty()) return 2;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!::CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, CREATE_SUSPENDED, nullptr, nullptr,
                          &startup, &process))
        return 1;
    const std::wstring name = L"OfficeStandInRegistered-" + std::to_wstring(process.dwProcessId);
    HANDLE registered = ::CreateEventW(nullptr, TRUE, FALSE, name.c_str());
    ::ResumeThread(process.hThread);
    HANDLE either[] = {registered, process.hProcess};
    ::WaitForMultipleObjects(2, either, FALSE, 30000);
    ::Sleep(2000);
    ::CloseHandle(registered);
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
    return 0;
}
