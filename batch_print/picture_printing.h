#pragma once
// JPEG pictures printed by the tool itself: one picture, fitted to the configured page, one job
// on the default printer.
#include <windows.h>

#include <string>

namespace batch_print {

struct PageSizeMm {
    int width;
    int height;
};

// Prints one copy of one JPEG picture on the default printer as one job. Never throws: every
// failure shows the fixed message (owned by `owner`) once and returns.
void print_picture(HWND owner, const std::wstring& path, PageSizeMm page);

}  // namespace batch_print
