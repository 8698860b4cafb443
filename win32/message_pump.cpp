/*
 * Translates and dispatches the thread's messages directly, with no dialog key handling, until a
 * quit, an empty queue or a time limit. During a wait, a quit request is left in the queue or
 * posted back, so the main loop still receives it.
 */
#include "message_pump.h"

namespace win32 {

int run_message_loop() {
    MSG message;
    BOOL got;
    while ((got = ::GetMessageW(&message, nullptr, 0, 0)) > 0) {
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }
    return got == 0 ? static_cast<int>(message.wParam) : 1;
}

void process_pending_messages() {
    MSG message;
    while (::PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE) && message.message != WM_QUIT) {
        if (!::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) break;
        if (message.message == WM_QUIT) {
            ::PostQuitMessage(static_cast<int>(message.wParam));
            break;
        }
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }
}

void wait_handling_messages(DWORD milliseconds) {
    const DWORD start = ::GetTickCount();
    for (;;) {
        // Unsigned subtraction stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 is
        // 0x20, or 32 ms.
        const DWORD elapsed = ::GetTickCount() - start;
        if (elapsed >= milliseconds) return;
        process_pending_messages();
        // Wakes for messages that arrive from now on; a quit request already queued waits.
        ::MsgWaitForMultipleObjectsEx(0, nullptr, milliseconds - elapsed, QS_ALLINPUT, 0);
    }
}

}  // namespace win32
