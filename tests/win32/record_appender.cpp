// Appends numbered lines to a record, for the test of two processes appending at once:
//   record_appender <record> <tag> <count> <ready semaphore> <go event>
// It releases the semaphore once it is ready, waits for the event, then appends
// "<tag> TAB <n> TAB <filler>" for n = 1..count.
#include <windows.h>

#include <string>

#include "win32/record_appending.h"
#include "win32/unique_handle.h"
#include "win32/wide.h"

int wmain(int argc, wchar_t** argv) {
    if (argc != 6) return 2;
    const std::wstring record = argv[1];
    const std::u16string tag = win32::u16(argv[2]);
    const int count = std::stoi(argv[3]);
    const win32::unique_handle ready(::OpenSemaphoreW(SEMAPHORE_MODIFY_STATE, FALSE, argv[4]));
    const win32::unique_handle go(::OpenEventW(SYNCHRONIZE, FALSE, argv[5]));
    if (!ready || !go) return 3;
    ::ReleaseSemaphore(ready.get(), 1, nullptr);
    if (::WaitForSingleObject(go.get(), 30000) != WAIT_OBJECT_0) return 4;
    // Long enough that a line written in two pieces, or over another, would show.
    const std::u16string filler(100, tag.empty() ? u'-' : tag[0]);
    for (int n = 1; n <= count; ++n) win32::append_record_line(record, {tag, win32::u16(std::to_wstring(n)), filler});
    return 0;
}
