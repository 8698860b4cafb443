// Peak memory of printing one picture with print_picture: run under Wine against the test printer,
//   tests/printer/test-printer.sh start DIR
//   CUPS_SERVER=DIR/cups.sock tools/wine-run.sh build/windows/wine build/windows/bin/picture_memory.exe PICTURE.jpg
// It prints the process's peak working set and peak committed memory before and after the call,
// and the reason when the picture was not printed (after its message box is answered).
#include <windows.h>
#include <objbase.h>
#include <psapi.h>

#include <cstdio>
#include <string>

#include "batch_print/core/print_failure.h"
#include "batch_print/picture_printing.h"

namespace {

void report(const char* when) {
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof counters;
    if (!::GetProcessMemoryInfo(::GetCurrentProcess(), &counters, sizeof counters)) return;
    const double mib = 1024.0 * 1024.0;
    std::printf("%-28s peak working set %8.1f MiB, peak committed %8.1f MiB, working set now %8.1f MiB\n", when,
                counters.PeakWorkingSetSize / mib, counters.PeakPagefileUsage / mib, counters.WorkingSetSize / mib);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: picture_memory PICTURE.jpg [page width mm] [page height mm]\n");
        return 2;
    }
    const batch_print::PageSizeMm page{argc > 3 ? std::stoi(argv[2]) : 210, argc > 3 ? std::stoi(argv[3]) : 297};
    ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    report("before printing");
    const DWORD start = ::GetTickCount();
    std::u16string reason;
    try {
        batch_print::print_picture(nullptr, argv[1], page);
    } catch (const batch_print::PrintFailure& failure) {
        reason = failure.reason();
    }
    const DWORD elapsed = ::GetTickCount() - start;
    report("after printing");
    std::printf("print_picture took %lu ms\n", static_cast<unsigned long>(elapsed));
    if (!reason.empty()) std::printf("not printed: %ls\n", reinterpret_cast<const wchar_t*>(reason.c_str()));
    ::CoUninitialize();
    return 0;
}
