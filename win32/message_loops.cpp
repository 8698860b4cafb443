/*
 * Dispatches a thread's window messages, as the program's main loop or inside a timed wait.
 * Messages pass through dispatch(), which offers them to the dialog key handling first. The waits
 * on objects alternate between MsgWaitForMultipleObjectsEx and held_quit_pump, which empties the
 * queue and keeps a quit request aside until the wait returns. Handlers run inside these waits, so
 * a caller's state can change before it gets control back.
 */
#include "message_loops.h"

#include <algorithm>
#include <optional>

namespace win32 {
namespace {

void dispatch(MSG& message) {
    if (handle_dialog_keys(message)) return;
    ::TranslateMessage(&message);
    ::DispatchMessageW(&message);
}

// Dispatches queued messages; a quit request is held and posted again when the wait ends.
class held_quit_pump {
public:
    held_quit_pump() = default;
    held_quit_pump(const held_quit_pump&) = delete;
    held_quit_pump& operator=(const held_quit_pump&) = delete;
    ~held_quit_pump() {
        // Runs on every way out of a wait, an exception included, so the outer loop still gets its
        // quit code.
        if (quit_code_) ::PostQuitMessage(*quit_code_);
    }

    void dispatch_pending() {
        MSG message;
        while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message == WM_QUIT) {
                // Left in the queue, the request would wake each wait at once, since queued input
                // counts. Of two requests the later code is kept.
                quit_code_ = static_cast<int>(message.wParam);
                continue;
            }
            dispatch(message);
        }
    }

private:
    std::optional<int> quit_code_;
};

}  // namespace

bool handle_dialog_keys(MSG& message) {
    if (message.message < WM_KEYFIRST || message.message > WM_KEYLAST || !message.hwnd) return false;
    const HWND root = ::GetAncestor(message.hwnd, GA_ROOT);
    if (!root || !(::GetWindowLongPtrW(root, GWL_EXSTYLE) & WS_EX_CONTROLPARENT)) return false;
    return ::IsDialogMessageW(root, &message) != FALSE;
}

int run_message_loop() {
    MSG message;
    BOOL got;
    while ((got = ::GetMessageW(&message, nullptr, 0, 0)) > 0) dispatch(message);
    // GetMessageW gives 0 for WM_QUIT and -1 for an error, which ends the loop with code 1.
    return got == 0 ? static_cast<int>(message.wParam) : 1;
}

void process_pending_messages() {
    MSG message;
    while (::PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE) && message.message != WM_QUIT) {
        if (!::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) break;
        // The second peek may meet a different message than the first, a quit request included;
        // that one goes back into the queue.
        if (message.message == WM_QUIT) {
            ::PostQuitMessage(static_cast<int>(message.wParam));
            break;
        }
        dispatch(message);
    }
}

bool wait_handling_messages(std::vector<HANDLE> objects, DWORD milliseconds) {
    held_quit_pump pump;
    const DWORD start = ::GetTickCount();
    for (;;) {
        const DWORD elapsed = ::GetTickCount() - start;  // wraps like the tick count itself
        // An empty list succeeds only here, once the time is up, which makes the call a plain
        // sleep.
        if (elapsed >= milliseconds) return objects.empty();
        // MWMO_INPUTAVAILABLE: messages already queued wake the wait too.
        // One call watches at most MAXIMUM_WAIT_OBJECTS - 1 objects besides the message queue.
        const DWORD count = static_cast<DWORD>(std::min<size_t>(objects.size(), MAXIMUM_WAIT_OBJECTS - 1));
        const DWORD result = ::MsgWaitForMultipleObjectsEx(count, objects.data(), milliseconds - elapsed, QS_ALLINPUT,
                                                           MWMO_INPUTAVAILABLE);
        if (result < WAIT_OBJECT_0 + count) {
            // A signalled object leaves the list, or a manual-reset event would end each later
            // wait at once. Of 70 objects, 63 are watched first, and the 64th moves into range
            // after one is signalled.
            objects.erase(objects.begin() + (result - WAIT_OBJECT_0));
            if (objects.empty()) return true;
        } else if (result == WAIT_OBJECT_0 + count) {
            pump.dispatch_pending();
        } else if (result == WAIT_FAILED) {
            return false;
        }
    }
}

std::optional<std::size_t> wait_for_any_handling_messages(const std::vector<HANDLE>& objects, DWORD milliseconds) {
    held_quit_pump pump;
    const DWORD start = ::GetTickCount();
    const auto count = static_cast<DWORD>(std::min<size_t>(objects.size(), MAXIMUM_WAIT_OBJECTS - 1));
    for (;;) {
        DWORD remaining = INFINITE;
        // INFINITE is not counted down, so no tick arithmetic can end the wait.
        if (milliseconds != INFINITE) {
            const DWORD elapsed = ::GetTickCount() - start;
            if (elapsed >= milliseconds) return std::nullopt;
            remaining = milliseconds - elapsed;
        }
        const DWORD result =
            ::MsgWaitForMultipleObjectsEx(count, objects.data(), remaining, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
        if (result < WAIT_OBJECT_0 + count) return result - WAIT_OBJECT_0;
        if (result == WAIT_OBJECT_0 + count) {
            pump.dispatch_pending();
        } else if (result == WAIT_TIMEOUT || result == WAIT_FAILED) {
            return std::nullopt;
        }
    }
}

void wait_handling_messages(DWORD milliseconds) { wait_handling_messages({}, milliseconds); }

}  // namespace win32
