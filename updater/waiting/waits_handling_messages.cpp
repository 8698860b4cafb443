#include "updater/waiting/waits_handling_messages.h"

#include <algorithm>

#include "win32/message_loops.h"

namespace updater {

void delay_handling_messages(DWORD milliseconds) {
    // The shared wait returns once its time has passed; one millisecond more makes it "more than".
    win32::wait_handling_messages(std::min<DWORD>(milliseconds, INFINITE - 2) + 1);
}

bool wait_for_objects_handling_messages(std::vector<HANDLE> objects, DWORD timeout_ms) {
    // The shared wait with no objects would sleep the whole time.
    if (objects.empty()) return true;
    return win32::wait_handling_messages(std::move(objects), std::min<DWORD>(timeout_ms, INFINITE - 1));
}

void MessageHandlingWaiter::delay(std::uint32_t milliseconds) { delay_handling_messages(milliseconds); }

void MessageHandlingWaiter::handle_pending_messages() { win32::process_pending_messages(); }

}  // namespace updater
