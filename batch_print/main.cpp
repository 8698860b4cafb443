// Gravelin, the batch print tool: one main window on one message loop.
#include <windows.h>
#include <commctrl.h>

#include <exception>

#include "batch_print/outside_names.h"
#include "batch_print/ui/main_window.h"
#include "win32/com_apartment.h"
#include "win32/com_message_filter.h"
#include "win32/crash_record.h"
#include "win32/event_guard.h"
#include "win32/message_box.h"
#include "win32/message_loops.h"
#include "win32/wide.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    win32::record_crashes(win32::wide(batch_print::kRunRecordFile), PROGRAM_VERSION_TEXT);
    win32::set_application_title(L"Gravelin");

    INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_STANDARD_CLASSES | ICC_LISTVIEW_CLASSES};
    ::InitCommonControlsEx(&controls);

    try {
        // Office automation and picture decoding share this thread's apartment; the filter
        // retries calls that a busy Office rejects and handles the window's messages meanwhile.
        win32::com_apartment apartment;
        win32::message_filter_registration message_filter;
        batch_print::ui::MainWindow main_window;
        main_window.show();
        return win32::run_message_loop();
    } catch (...) {
        win32::report_exception(nullptr, std::current_exception());
        return 1;
    }
}
