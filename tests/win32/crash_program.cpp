// Crashes the way CRASH_KIND says after installing the programs' crash handlers, for the crash
// record's test: "access_violation", "stack_overflow", "terminate" (an exception that nothing
// catches) or "access_violation_heap_locked" (while another thread holds the process heap's
// lock). Before it crashes it writes the offsets of its crashing functions from its base to
// CrashPlaces.txt in the temporary folder, one per line, so that the test can tell that the
// record names the very place.
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <string>

#include "win32/crash_record.h"
#include "win32/temporary_folder.h"

namespace {

// Read through a volatile pointer, so that the compiler cannot see the null and drop the store.
volatile int* volatile nowhere = nullptr;
[[gnu::noinline]] void write_through_null() { *nowhere = 1; }

volatile bool go_deeper = true;

// Each call keeps a kilobyte of its own on the stack (below a page, so no stack probe of the
// runtime's touches it first), until there is no stack left.
[[gnu::noinline]] int recurse_without_end(int depth) {
    volatile char block[1024];
    block[depth % sizeof(block)] = static_cast<char>(depth);
    if (!go_deeper) return 0;
    return recurse_without_end(depth + 1) + block[(depth + 1) % sizeof(block)];
}

[[noreturn, gnu::noinline]] void throw_uncaught() { throw std::runtime_error("the list\tcould not be read"); }

// Holds the process heap's lock for ever: whatever allocates from the heap now waits.
DWORD WINAPI hold_the_heap(void* locked) {
    ::HeapLock(::GetProcessHeap());
    ::SetEvent(locked);
    ::Sleep(INFINITE);
    return 0;
}

void lock_the_heap_in_another_thread() {
    const HANDLE locked = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    ::CreateThread(nullptr, 0, &hold_the_heap, locked, 0, nullptr);
    ::WaitForSingleObject(locked, INFINITE);
}

template <typename Function>
unsigned long long offset_of(Function* code) {
    return reinterpret_cast<std::uintptr_t>(code) - reinterpret_cast<std::uintptr_t>(::GetModuleHandleW(nullptr));
}

}  // namespace

int wmain() {
    win32::record_crashes(L"CrashProgramLog.txt", L"9.8.7-test");
    const std::wstring places = win32::temporary_folder() + L"CrashPlaces.txt";
    if (FILE* out = _wfopen(places.c_str(), L"w")) {
        std::fprintf(out, "%llx\n%llx\n", offset_of(&write_through_null), offset_of(&recurse_without_end));
        std::fclose(out);
    }
    wchar_t kind[64] = L"";
    ::GetEnvironmentVariableW(L"CRASH_KIND", kind, 64);
    const std::wstring crash = kind;
    if (crash == L"access_violation") write_through_null();
    if (crash == L"stack_overflow") return recurse_without_end(0);
    if (crash == L"terminate") throw_uncaught();
    if (crash == L"access_violation_heap_locked") {
        lock_the_heap_in_another_thread();
        write_through_null();
    }
    return 2;
}
