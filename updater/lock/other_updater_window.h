#pragma once
// The window of the updater that already works on a program folder, found from another
// updater process started for the same folder.
#include <windows.h>

#include <string>

#include "win32/unique_handle.h"

namespace updater {

// The updater window (class and caption) of another process whose executable lies in
// program_folder; nullptr when there is none.
HWND other_updater_window(const std::wstring& program_folder);

// Tells later updaters of program_folder that this one's window is there; the event lives as
// long as the handle it gives is kept.
win32::unique_handle announce_update_window(const std::wstring& program_folder);

// Waits up to wait_ms for that window (the other updater may just be making it: one wait on its
// announcement), restores it when minimised and brings it, or the message box it shows, to the
// front. False when no such window appeared.
bool bring_other_updater_forward(const std::wstring& program_folder, DWORD wait_ms);

}  // namespace updater
