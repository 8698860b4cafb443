#pragma once
// Handling window messages while a long step runs on the window's own thread.
//
// Quit policy of every wait here: a quit request (WM_QUIT) that arrives during the wait is
// taken from the queue, held, and posted again when the wait ends, so the wait keeps handling
// the other messages and the program's message loop still ends afterwards.
#include <windows.h>

#include <cstddef>
#include <optional>
#include <vector>

namespace win32 {

// The program's message loop; returns the quit code.
int run_message_loop();

// Dialog keys (Tab, Shift+Tab, Enter, Escape, arrows) for a top-level window marked with
// WS_EX_CONTROLPARENT, handled as a dialog box handles them: true when the message was taken
// (then it is not to be dispatched again). Every loop of this file calls it, so the keys behave
// the same in the program's loop and during every wait; a loop of its own should call it too.
bool handle_dialog_keys(MSG& message);

// Dispatches the messages already queued, then returns. A quit request stays queued for the
// message loop; taking it and posting it again would wake a following wait at once, forever.
void process_pending_messages();

// Waits until every object is signalled or the time has passed, dispatching this thread's
// messages meanwhile; true when every object was signalled. Costs no processor time while
// nothing arrives.
bool wait_handling_messages(std::vector<HANDLE> objects, DWORD milliseconds);

// Waits until any one of the objects (at most MAXIMUM_WAIT_OBJECTS - 1) is signalled,
// dispatching this thread's messages meanwhile, with no period of its own: the index of the first
// signalled one (the lowest when several are), or nothing once the time has passed or the wait
// failed.
std::optional<std::size_t> wait_for_any_handling_messages(const std::vector<HANDLE>& objects,
                                                          DWORD milliseconds = INFINITE);

// Sleeps for the given time, dispatching the window messages that arrive meanwhile.
void wait_handling_messages(DWORD milliseconds);

}  // namespace win32
