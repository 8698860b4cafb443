// Crashes the way CRASH_KIND says ("access_violation" or "stack_overflow") after installing the
// programs' crash filter, for the crash record's test. Before it crashes it writes the offsets of
// its crashing functions from its base to CrashPlaces.txt in the temporary folder, one per line,
// so that the test can tell that the record names the very place.
#include <windows.h>

#include <cstdint>
#include <cstdio>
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
    if (std::wstring(kind) == L"access_violation") write_through_null();
    if (std::wstring(kind) == L"stack_overflow") return recurse_without_end(0);
    return 2;
}
