#pragma once
// Handling window messages while a long step runs on the window's own thread.

namespace win32 {

// The program's message loop; returns the quit code.
int run_message_loop();

// Dispatches every message already queued, then returns. A quit request found here is
// posted again, so the message loop still ends the program.
void process_pending_messages();

}  // namespace win32
