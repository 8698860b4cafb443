// Calls a Windows 10 function that the headers hide at the Windows 7 floor, declared by hand.
#include <windows.h>

extern "C" __declspec(dllimport) UINT WINAPI GetDpiForWindow(HWND window);

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    return static_cast<int>(::GetDpiForWindow(::GetDesktopWindow()));
}
