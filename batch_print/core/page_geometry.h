#pragma once
// Where a picture lands on the page: the page in printer dots and the centred target rectangle.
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

struct TargetRect {
    std::int32_t left;
    std::int32_t top;
    std::int32_t right;
    std::int32_t bottom;
    friend bool operator==(const TargetRect&, const TargetRect&) = default;
};

struct PageGeometry {
    // Millimetres to printer dots, truncated toward zero. Throws std::range_error when a side
    // is not a positive 32-bit number of dots.
    static PageDots page_size(std::int32_t width_mm, std::int32_t height_mm, std::int32_t dpi_x, std::int32_t dpi_y);

    // A landscape picture meant for a portrait page is turned a quarter clockwise first.
    static bool needs_turn(PictureSize picture, PageDots page);

    // The picture scaled to fill the page in one direction, keeping its proportions, centred in
    // the other. Throws std::range_error for an empty picture or page.
    static TargetRect fit(PictureSize picture, PageDots page);
};

}  // namespace batch_print
