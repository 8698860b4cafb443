// Processor time that delay_handling_messages(2000) takes against its wall time, with a window on the
// thread as in the updater; the never-sleeping pump loop is measured alongside for scale.
// Run: tools/wine-run.sh build/windows/wine build/windows/bin/waits_handling_messages_benchmark.exe
#include <windows.h>

#include <cstdio>

#include "updater/waiting/waits_handling_messages.h"

namespace {

using updater::delay_handling_messages;

double seconds(const FILETIME& time) {
    ULARGE_INTEGER value{};
    value.LowPart = time.dwLowDateTime;
    value.HighPart = time.dwHighDateTime;
    return static_cast<double>(value.QuadPart) / 1e7;
}

double process_cpu_seconds() {
    FILETIME created, exited, kernel, user;
    ::GetProcessTimes(::GetCurrentProcess(), &created, &exited, &kernel, &user);
    return seconds(kernel) + seconds(user);
}

double now_seconds() {
    LARGE_INTEGER count, frequency;
    ::QueryPerformanceCounter(&count);
    ::QueryPerformanceFrequency(&frequency);
    return static_cast<double>(count.QuadPart) / static_cast<double>(frequency.QuadPart);
}

// The loop that pumps without ever sleeping, for comparison.
void spinning_wait(DWORD milliseconds) {
    const DWORD start = ::GetTickCount();
    while (::GetTickCount() - start <= milliseconds) {
        MSG message;
        while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            ::TranslateMessage(&message);
            ::DispatchMessageW(&message);
        }
    }
}

template <typename Wait>
void measure(const char* name, Wait wait) {
    const double cpu_before = process_cpu_seconds();
    const double wall_before = now_seconds();
    wait();
    const double wall = now_seconds() - wall_before;
    const double cpu = process_cpu_seconds() - cpu_before;
    std::printf("%-28s wall %7.1f ms   cpu %7.1f ms   %6.2f %% of one core\n", name, wall * 1e3, cpu * 1e3,
                100.0 * cpu / wall);
}

}  // namespace

int main() {
    const HWND window = ::CreateWindowExW(0, L"STATIC", L"benchmark", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 400, 130,
                                          nullptr, nullptr, nullptr, nullptr);
    delay_handling_messages(200);  // settle the window's first messages
    for (int round = 1; round <= 3; ++round)
        measure("delay_handling_messages(2000)", [] { delay_handling_messages(2000); });
    // The process times tick in 10 ms steps under Wine: five waits in a row resolve 0.1 %.
    measure("5 x delay_handling_messages(2000)", [] {
        for (int i = 0; i < 5; ++i) delay_handling_messages(2000);
    });
    measure("never-sleeping loop (2000)", [] { spinning_wait(2000); });
    ::DestroyWindow(window);
    return 0;
}
