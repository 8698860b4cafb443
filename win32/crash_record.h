#pragma once
// A crash leaves a line in the program's record: an unhandled structured exception (an access
// violation, a stack overflow...) appends its code, the module and offset of the faulting
// address and the program's version, and the system's own crash handling then goes on.
// std::terminate (an exception that nothing caught, or one leaving a noexcept function) appends
// a line with the exception's text where there is one, and then ends the program through the
// system's crash handling too.
#include <string_view>

namespace win32 {

// Installs the process's crash handlers, once, at the program's start. Everything the line needs
// is prepared here: the record is opened (made, if it is not there) for appending and kept open,
// with the appenders' mutex and the version. In a crash the line is formatted on a stack and
// written to that open record with plain kernel32 calls. A structured exception's line allocates
// nothing and takes no lock of the process (the heap's, the loader's), so a crash that holds one
// still leaves its line; std::terminate's line reads the exception's text by throwing it again,
// which allocates as the throw that got there did. Only the appenders' mutex is waited for, for a
// bounded time. A thread of the program's own, started here, writes the line of a structured
// exception, so that a stack overflow is recorded too.
void record_crashes(std::wstring_view record_file_name, std::wstring_view program_version) noexcept;

}  // namespace win32
