#include "pumping_waits.h"

#include <algorithm>
#include <cstdint>
#include <optional>

namespace updater {
namespace {

// Dispatches the queued messages of this thread; a quit request is held back until the wait ends.
class MessagePump {
public:
    MessagePump() = default;
    MessagePump(const MessagePump&) = delete;
    MessagePump& operator=(const MessagePump&) = delete;
    ~MessagePump() {
        if (quit_code_) ::PostQuitMessage(*quit_code_);
    }

    void dispatch_pending() {
        MSG message;
        while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message == WM_QUIT) {
                quit_code_ = static_cast<int>(message.wParam);
                continue;
            }
            ::TranslateMessage(&message);
            ::DispatchMessageW(&message);
        }
    }

private:
    std::optional<int> quit_code_;
};

// A timeout for MsgWaitForMultipleObjectsEx that never reads as INFINITE.
DWORD wait_timeout(std::uint64_t milliseconds) {
    return static_cast<DWORD>(std::min<std::uint64_t>(milliseconds, INFINITE - 1));
}

}  // namespace

bool wait_for_objects_handling_messages(std::vector<HANDLE> objects, DWORD timeout_ms) {
    MessagePump pump;
    const DWORD start = ::GetTickCount();
    while (!objects.empty()) {
        const DWORD elapsed = ::GetTickCount() - start;
        if (elapsed >= timeout_ms) return false;
        // One call watches at most MAXIMUM_WAIT_OBJECTS - 1 objects besides the message queue.
        const DWORD count = static_cast<DWORD>(std::min<size_t>(objects.size(), MAXIMUM_WAIT_OBJECTS - 1));
        const DWORD result = ::MsgWaitForMultipleObjectsEx(count, objects.data(), wait_timeout(timeout_ms - elapsed),
                                                           QS_ALLINPUT, MWMO_INPUTAVAILABLE);
        if (result < WAIT_OBJECT_0 + count) {
            objects.erase(objects.begin() + (result - WAIT_OBJECT_0));
        } else if (result == WAIT_OBJECT_0 + count) {
            pump.dispatch_pending();
        } else if (result == WAIT_FAILED) {
            return false;
        }
    }
    return true;
}

void delay_handling_messages(DWORD milliseconds) {
    MessagePump pump;
    const DWORD start = ::GetTickCount();
    for (;;) {
        const DWORD elapsed = ::GetTickCount() - start;  // wraps like the tick count itself
        if (elapsed > milliseconds) return;
        ::MsgWaitForMultipleObjectsEx(0, nullptr, wait_timeout(std::uint64_t{milliseconds} - elapsed + 1),
                                      QS_ALLINPUT, MWMO_INPUTAVAILABLE);
        pump.dispatch_pending();
    }
}

}  // namespace updater
