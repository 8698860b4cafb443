#pragma once
// Where a picture lands on the sheet: the configured page in printer dots, the part of it that the
// printer can print, and the picture's rectangle, centred on the page as closely as that part
// allows.
#include <cstdint>

namespace batch_print {

// The page the pictures are fitted to, as configured.
struct PageSizeMm {
    int width;
    int height;
};

struct PageDots {
    std::int32_t width;
    std::int32_t height;
    friend bool operator==(const PageDots&, const PageDots&) = default;
};

struct PictureSize {
    std::int32_t width;
    std::int32_t height;
    friend bool operator==(const PictureSize&, const PictureSize&) = default;
};

// Right and bottom are exclusive: right = left + width.
struct DotRect {
    std::int32_t left;
    std::int32_t top;
    std::int32_t right;
    std::int32_t bottom;
    friend bool operator==(const DotRect&, const DotRect&) = default;
};

// Dots per inch; a printer's dots need not be square.
struct PrinterDpi {
    std::int32_t across;
    std::int32_t down;
    friend bool operator==(const PrinterDpi&, const PrinterDpi&) = default;
};

// What a printer's device context says of its paper, in its dots: the whole sheet and the part of
// it that the printer can print, whose corner is the drawing origin. A driver that knows no
// printable area (or no sheet) answers 0 for it.
struct PrinterSheet {
    PrinterDpi dpi;
    PageDots sheet;
    std::int32_t printable_left;  // from the sheet's corner
    std::int32_t printable_top;
    PageDots printable;
    friend bool operator==(const PrinterSheet&, const PrinterSheet&) = default;
};

struct PageGeometry {
    // Millimetres to printer dots, truncated toward zero. Throws std::range_error when a side
    // is not a positive 32-bit number of dots.
    static PageDots page_size(std::int32_t width_mm, std::int32_t height_mm, std::int32_t dpi_x, std::int32_t dpi_y);

    // A landscape picture meant for a portrait page is turned a quarter clockwise first. The page's
    // sides are compared as lengths on paper.
    static bool needs_turn(PictureSize picture, PageDots page, PrinterDpi dpi);

    // The part of the page (which starts at the sheet's corner) that the printer can print, on the
    // sheet. Throws std::range_error when the printer can print none of it.
    static DotRect printable_part(PageDots page, const PrinterSheet& printer);

    // The picture as large as fits inside `area`, keeping its proportions on paper, its centre as
    // close to the page's centre as `area` allows; on the sheet. Throws std::range_error for an
    // empty picture or area.
    static DotRect fit(PictureSize picture, PageDots page, PrinterDpi dpi, DotRect area);
};

}  // namespace batch_print
