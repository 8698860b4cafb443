#pragma once
// The close label as a screen reader reads it: a button named for what it does, whose key is
// Escape, while the window shows its text " < " as ever.
#include <windows.h>

namespace batch_print::ui {

void name_close_label_for_screen_readers(HWND label);

}  // namespace batch_print::ui
