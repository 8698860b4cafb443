#pragma once
// The run's progress on the window's taskbar button, where the system has it (Windows 7 and
// later): the taskbar object is asked for at run time, once the button exists; without it every
// call does nothing.
#include <windows.h>
#include <shobjidl.h>

#include "win32/com_ptr.h"

namespace batch_print {

class TaskbarProgress {
public:
    // The message that tells a window its taskbar button was (re)made.
    static UINT button_created_message();

    // On that message: takes the taskbar object, or none when the system has no such object.
    void on_button_created(HWND window) noexcept;

    void set(HWND window, int done, int total) noexcept;
    void set_failed(HWND window) noexcept;
    void clear(HWND window) noexcept;

private:
    win32::com_ptr<ITaskbarList3> taskbar_;
    bool failed_ = false;
};

}  // namespace batch_print
