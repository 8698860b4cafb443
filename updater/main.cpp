// Kestrow, the updater: one window on one message loop, one update per program folder.
#include <windows.h>

#include <exception>

#include "updater/lock/other_updater_window.h"
#include "updater/lock/update_lock.h"
#include "updater/logon/run_key_logon_entry.h"
#include "updater/outside_names.h"
#include "updater/program_folder/executable_folder.h"
#include "updater/record/update_record_file.h"
#include "updater/run/logon_recovery.h"
#include "updater/ui/update_window.h"
#include "win32/com_apartment.h"
#include "win32/crash_record.h"
#include "win32/event_guard.h"
#include "win32/message_box.h"
#include "win32/message_loops.h"
#include "win32/wide.h"
#include "win32/win32_error.h"

namespace {

// How long a second updater looks for the first one's window, which may still be in the making.
constexpr DWORD kWindowSearchMs = 2000;

// Another updater of this session works on this folder: it is brought to the front and this one
// ends, touching nothing but the record. Started at logon, this one shows nothing.
int defer_to_other_updater(const std::wstring& folder, bool at_logon, updater::UpdateRecord& record) {
    const bool brought = !at_logon && updater::bring_other_updater_forward(folder, kWindowSearchMs);
    record.add({u"start", win32::u16(folder), u"another update is running",
                at_logon  ? u"logon recovery left to it"
                : brought ? u"its window brought to the front"
                          : u"its window not found"});
    return 0;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int show) {
    win32::record_crashes(win32::wide(updater::kUpdateRecordFile), PROGRAM_VERSION_TEXT);
    win32::set_application_title(L"Kestrow");
    try {
        const std::wstring folder = updater::own_program_folder();
        const bool at_logon = updater::started_for_logon_recovery();
        // Held until the program ends; the system lets go of it if the program is ended early.
        const updater::UpdateLock lock(folder);
        updater::UpdateRecordFile record;  // for the lines about the lock
        switch (lock.state()) {
            case updater::UpdateLockState::HeldInThisSession: return defer_to_other_updater(folder, at_logon, record);
            case updater::UpdateLockState::HeldInAnotherSession:
                // Its window is on another desktop, out of this one's reach.
                record.add({u"start", win32::u16(folder), u"another update is running", u"in another session"});
                return 0;
            case updater::UpdateLockState::TakenOver:
                record.add({u"lock", u"taken over from an update that ended without letting go"});
                break;
            case updater::UpdateLockState::Unavailable:
                record.add({u"lock", u"unavailable", win32::u16(win32::system_message(lock.error())),
                            u"update runs without it"});
                break;
            case updater::UpdateLockState::Held: break;
        }
        if (at_logon) return updater::run_logon_recovery(folder);

        // The shell launch may hand its work to COM components on this thread.
        win32::com_apartment apartment;
        updater::ui::UpdateWindow window;
        ::ShowWindow(window.handle(), show);
        ::UpdateWindow(window.handle());
        const auto announced = updater::announce_update_window(folder);
        return win32::run_message_loop();
    } catch (...) {
        win32::report_exception(nullptr, std::current_exception());
        return 1;
    }
}
