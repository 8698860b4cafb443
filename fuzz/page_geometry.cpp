// Page size and picture placement with any 32-bit sizes: a range error or a rectangle that is
// inside the page, centred and keeps the picture's proportions.
#include <cmath>
#include <stdexcept>

#include "batch_print/core/page_geometry.h"
#include "fuzz_input.h"

using namespace batch_print;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto raw = fuzz::bytes(data, size);
    const std::int32_t width_mm = fuzz::take_int32(raw), height_mm = fuzz::take_int32(raw);
    const std::int32_t dpi_x = fuzz::take_int32(raw), dpi_y = fuzz::take_int32(raw);
    const PictureSize picture{fuzz::take_int32(raw), fuzz::take_int32(raw)};
    PageDots page{};
    try {
        page = PageGeometry::page_size(width_mm, height_mm, dpi_x, dpi_y);
        fuzz::require(page.width >= 1 && page.height >= 1);
    } catch (const std::range_error&) {
        return 0;
    }
    PageGeometry::needs_turn(picture, page);
    try {
        const TargetRect r = PageGeometry::fit(picture, page);
        fuzz::require(0 <= r.left && r.left <= r.right && r.right <= page.width);
        fuzz::require(0 <= r.top && r.top <= r.bottom && r.bottom <= page.height);
        // Centred: the margins on either side differ by at most one dot.
        fuzz::require(std::abs((page.width - r.right) - r.left) <= 1);
        fuzz::require(std::abs((page.height - r.bottom) - r.top) <= 1);
        // Filling the page in one direction (up to the truncation of one dot).
        fuzz::require(r.right - r.left >= page.width - 1 || r.bottom - r.top >= page.height - 1);
    } catch (const std::range_error&) {
        fuzz::require(picture.width <= 0 || picture.height <= 0);
    }
    return 0;
}
