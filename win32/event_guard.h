#pragma once
// Every event handler runs behind this guard: an exception that escapes it becomes the
// standard error report (a message box with the error's text) and the message loop goes on.
#include <windows.h>

#include <exception>
#include <string>

#include "message_box.h"
#include "wide.h"

namespace win32 {

void report_exception(HWND owner, const std::exception_ptr& error);

template <typename Handler>
void guarded(HWND owner, Handler&& handler) noexcept {
    try {
        handler();
    } catch (...) {
        report_exception(owner, std::current_exception());
    }
}

}  // namespace win32
