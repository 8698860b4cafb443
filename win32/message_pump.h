#pragma once
// Handling window messages while a long step runs on the window's own thread.
#include <windows.h>

namespace win32 {

// The program's message loop; returns the quit code.
int run_message_loop();

// Dispatches the messages already queued, then returns. A quit request stays queued for the
// message loop; taking it and posting it again would wake a following wait at once, forever.
void process_pending_messages();

// Sleeps up to the given time, dispatching the window messages that arrive meanwhile.
void wait_handling_messages(DWORD milliseconds);

}  // namespace win32
