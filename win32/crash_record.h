#pragma once
// A crash leaves a line in the program's record: an unhandled structured exception (an access
// violation, a stack overflow...) appends its code, the module and offset of the faulting
// address and the program's version, and the system's own crash handling then goes on.
#include <string_view>

namespace win32 {

// Installs the process's last-chance exception filter, once, at the program's start. Everything
// the filter needs is prepared here (the record's path, the version); in the crash it formats
// into its stack, allocates nothing, takes no lock that the crash may hold, and writes with
// plain kernel32 calls. The calling thread keeps stack in reserve for the filter, so that a
// stack overflow is recorded too.
void record_crashes(std::wstring_view record_file_name, std::wstring_view program_version) noexcept;

}  // namespace win32
