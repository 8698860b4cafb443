#pragma once
// JPEG pictures printed by the tool itself: one picture, fitted to the configured page, one job
// on the default printer.
#include <windows.h>

#include <string>

#include "batch_print/core/page_geometry.h"

namespace batch_print {

// Prints one copy of one JPEG picture on the default printer as one job. On any failure (a
// missing file, not a JPEG, a picture too large to hold, no printer, a failed job) shows the fixed
// message (owned by `owner`) once, then throws PrintFailure with the reason, in the words of the
// system that failed. Throws nothing else.
void print_picture(HWND owner, const std::wstring& path, PageSizeMm page);

}  // namespace batch_print
