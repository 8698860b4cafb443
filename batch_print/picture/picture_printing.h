#pragma once
// JPEG pictures printed by the tool itself: one picture, fitted to the configured page, one job
// on the default printer.
#include <windows.h>

#include <cstdint>
#include <string>

#include "batch_print/core/page_geometry.h"

namespace batch_print {

// Whether a failure shows the fixed message: an unattended run asks nobody.
enum class PictureFailureMessage { Shown, NotShown };

// Prints one copy of one JPEG picture on the default printer as one job. On any failure (a
// missing file, not a JPEG, a picture too large to hold, no printer, a failed job) shows the fixed
// message (owned by `owner`) once, unless told not to, then throws PrintFailure with the reason,
// in the words of the system that failed. Throws nothing else.
void print_picture(HWND owner, const std::wstring& path, PageSizeMm page,
                   PictureFailureMessage message = PictureFailureMessage::Shown);

// How many pixels the page carries: no more than the printer prints (a larger picture is scaled
// down to its target rectangle first), or every decoded pixel, stretched by the driver (the former
// way, kept only so that the benchmark can set the two side by side).
enum class PictureDetail { PrinterPixels, DecodedPixels };

// Which way the pixels went, for the benchmark.
struct PictureRoute {
    std::int32_t decoded_width = 0;  // as the decoder delivered them
    std::int32_t decoded_height = 0;
    bool decoder_scaled = false;  // the decoder scaled while decoding
    bool banded = false;          // decoded in bands of rows into the scaler
    std::int32_t sent_width = 0;  // the bitmap handed to the printer
    std::int32_t sent_height = 0;
};

void print_picture(HWND owner, const std::wstring& path, PageSizeMm page, PictureDetail detail, PictureRoute* route);

}  // namespace batch_print
