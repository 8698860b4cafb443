#pragma once
// Real keyboard input for another process's window, as a user types it: keys go through
// SendInput to the foreground window, modifier keys held down around them.
#include <windows.h>

#include <initializer_list>
#include <string>

namespace test_support {

// Makes the window the foreground one; false when it did not become so.
bool bring_to_front(HWND window);

// Presses and releases key while the held keys (VK_SHIFT...) are down.
void press_key(WORD key, std::initializer_list<WORD> held = {});

// The window with the keyboard focus on the thread of the given window (of any process).
HWND focus_of(HWND window);

// A readable name of a key press, for test output: "Shift+Tab".
std::string key_name(WORD key, bool shift);

}  // namespace test_support
