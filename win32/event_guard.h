#pragma once
// The standard error report: an exception that escapes an event handler is shown in a modal
// message box with the error's text, and the message loop goes on. The window procedure of
// window_base is the one barrier that calls it for every handler; it never throws, so nothing
// escapes the barrier.
#include <windows.h>

#include <exception>

namespace win32 {

void report_exception(HWND owner, const std::exception_ptr& error) noexcept;

}  // namespace win32
