// Imports from shcore.dll, which Windows 7 does not ship.
#include <windows.h>

enum MonitorDpiKind { effective_dpi = 0 };
// With dllimport the linked program gets a load-time import of this function, so Windows refuses
// to start it where the DLL is absent.
extern "C" __declspec(dllimport) HRESULT WINAPI
    GetDpiForMonitor(HMONITOR monitor, MonitorDpiKind kind, UINT* dpi_x, UINT* dpi_y);

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    UINT x = 0, y = 0;
    const POINT origin{};
    ::GetDpiForMonitor(::MonitorFromPoint(origin, MONITOR_DEFAULTTOPRIMARY), effective_dpi, &x, &y);
    return static_cast<int>(x + y);
}
