#pragma once
// JPEG pictures printed by the tool itself: one picture fitted to the configured page on the
// default printer's sheet, one job per copy.
#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>

#include "batch_print/picture/core/page_geometry.h"

namespace batch_print {

// Whether a failure shows the fixed message: an unattended run asks nobody.
enum class PictureFailureMessage { Shown, NotShown };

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

// What a printer's device context says of its paper (GetDeviceCaps).
PrinterSheet printer_sheet(HDC printer);

// The copies of one JPEG picture on the default printer: the picture is read, decoded, scaled and
// turned once, by the first copy that gets that far (again only for a default printer whose paper
// differs), and each copy is printed as a job of its own.
class PictureCopies {
public:
    PictureCopies(HWND owner, std::wstring path, PageSizeMm page,
                  PictureFailureMessage message = PictureFailureMessage::Shown,
                  PictureDetail detail = PictureDetail::PrinterPixels);
    PictureCopies(const PictureCopies&) = delete;
    PictureCopies& operator=(const PictureCopies&) = delete;
    ~PictureCopies();

    // Prints one copy as one job. On any failure (a missing file, not a JPEG, a picture too large
    // to hold, no printer, a failed job) shows the fixed message (owned by `owner`) once, unless
    // told not to, then throws PrintFailure with the reason, in the words of the system that
    // failed. Throws nothing else. A copy that fails before the pixels were made leaves them to
    // the next copy, which tries again.
    void print_copy(PictureRoute* route = nullptr);

private:
    struct Prepared;
    static std::unique_ptr<Prepared> prepare(const std::wstring& file, PageSizeMm page, const PrinterSheet& printer,
                                             PictureDetail detail);
    void print_copy_or_throw();

    HWND owner_;
    std::wstring path_;
    PageSizeMm page_;
    PictureFailureMessage message_;
    PictureDetail detail_;
    std::unique_ptr<Prepared> prepared_;
};

}  // namespace batch_print
