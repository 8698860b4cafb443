#include "pumping_waits.h"

#include <algorithm>

#include "win32/message_pump.h"

namespace updater {

void delay_handling_messages(DWORD milliseconds) {
    // The shared wait returns once its time has passed; one millisecond more makes it "more than".
    win32::wait_handling_messages(std::min<DWORD>(milliseconds, INFINITE - 2) + 1);
}

bool wait_for_objects_handling_messages(std::vector<HANDLE> objects, DWORD timeout_ms) {
    const DWORD start = ::GetTickCount();
    win32::process_pending_messages();
    while (!objects.empty()) {
        const DWORD elapsed = ::GetTickCount() - start;
        if (elapsed >= timeout_ms) return false;
        // One call watches at most MAXIMUM_WAIT_OBJECTS - 1 objects besides the message queue.
        const DWORD count = static_cast<DWORD>(std::min<size_t>(objects.size(), MAXIMUM_WAIT_OBJECTS - 1));
        // Wakes for messages that arrive from now on; the ones queued before were handled.
        const DWORD result =
            ::MsgWaitForMultipleObjectsEx(count, objects.data(), std::min<DWORD>(timeout_ms - elapsed, INFINITE - 1),
                                          QS_ALLINPUT, 0);
        if (result < WAIT_OBJECT_0 + count) {
            objects.erase(objects.begin() + (result - WAIT_OBJECT_0));
        } else if (result == WAIT_OBJECT_0 + count) {
            win32::process_pending_messages();
        } else if (result == WAIT_FAILED) {
            return false;
        }
    }
    return true;
}

}  // namespace updater
