#pragma once
// Reading and driving another process's list view: its texts travel through memory allocated in
// that process (VirtualAllocEx, ReadProcessMemory); its check marks are its state images.
#include <windows.h>

#include <string>
#include <vector>

namespace test_support {

int list_view_count(HWND list);
// The texts of one column (0: the items themselves).
std::vector<std::wstring> list_view_texts(HWND list, int column = 0);
// Check boxes: true for the checked state image.
std::vector<bool> list_view_checks(HWND list);
// Makes the row the focused and selected one, as a click on its text would.
void list_view_focus(HWND list, int index);

// A child window anywhere under root with this control id; nullptr when there is none.
HWND find_control(HWND root, int id);
std::wstring window_text(HWND window);

}  // namespace test_support
