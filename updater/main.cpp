// Kestrow, the updater: one window on one message loop.
#include <windows.h>

#include <exception>

#include "update_window.h"
#include "win32/com_apartment.h"
#include "win32/event_guard.h"
#include "win32/message_box.h"
#include "win32/message_pump.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int show) {
    win32::set_application_title(L"Kestrow");
    try {
        // The shell launch may hand its work to COM components on this thread.
        win32::com_apartment apartment;
        updater::ui::UpdateWindow window;
        ::ShowWindow(window.handle(), show);
        ::UpdateWindow(window.handle());
        return win32::run_message_loop();
    } catch (...) {
        win32::report_exception(nullptr, std::current_exception());
        return 1;
    }
}
