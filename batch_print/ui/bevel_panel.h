#pragma once
// A panel: a button-face area with an outer and an inner one-pixel bevel that holds other
// controls. It passes its children's notifications on to its own parent, so the window that
// owns the panel handles them as if the controls were its own.
#include <windows.h>

namespace batch_print {

enum class Bevel { None, Raised, Lowered };

HWND create_bevel_panel(HWND parent, int id, Bevel outer, Bevel inner);

}  // namespace batch_print
