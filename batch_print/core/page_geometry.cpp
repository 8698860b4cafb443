/*
 * Converts a paper size to printer dots and finds the centred rectangle in which a picture fills
 * that page as far as its proportions allow. The results of page_size feed both needs_turn and
 * fit; a picture that needs the turn must reach fit with its sides already swapped, because fit
 * does not turn anything. Fractions of a dot are cut off throughout, and a value outside the
 * 32-bit range throws before it is cast.
 */
#include "batch_print/core/page_geometry.h"

#include <cmath>
#include <limits>
#include <stdexcept>

namespace batch_print {
namespace {

// 0.3937008 / 10 turns millimetres into inches; the product is taken in extended precision
// where the compiler has it, so 210 mm at 600 dpi is 4960 dots and not one less.
std::int32_t millimetres_to_dots(std::int32_t millimetres, std::int32_t dpi) {
    const long double dots = static_cast<long double>(millimetres) * 0.3937008L * dpi / 10;
    const long double truncated = std::trunc(dots);
    if (!(truncated >= 1 && truncated <= std::numeric_limits<std::int32_t>::max())) {
        throw std::range_error("page size in printer dots is out of range");
    }
    return static_cast<std::int32_t>(truncated);
}

std::int32_t truncate_to_dots(double value) {
    const double truncated = std::trunc(value);
    // Zero passes here, unlike for a page side: a picture 1 wide and 10000 high on a page of 4960
    // x 7016 is drawn 0 dots wide.
    if (!(truncated >= 0 && truncated <= std::numeric_limits<std::int32_t>::max())) {
        throw std::range_error("drawn picture size is out of range");
    }
    return static_cast<std::int32_t>(truncated);
}

}  // namespace

PageDots PageGeometry::page_size(std::int32_t width_mm, std::int32_t height_mm, std::int32_t dpi_x,
                                 std::int32_t dpi_y) {
    return {millimetres_to_dots(width_mm, dpi_x), millimetres_to_dots(height_mm, dpi_y)};
}

bool PageGeometry::needs_turn(PictureSize picture, PageDots page) {
    // Both comparisons are strict, so a square picture or a square page causes no turn.
    return picture.height < picture.width && page.width < page.height;
}

TargetRect PageGeometry::fit(PictureSize picture, PageDots page) {
    if (picture.width <= 0 || picture.height <= 0 || page.width <= 0 || page.height <= 0) {
        throw std::range_error("picture or page has no area");
    }
    const double rh = static_cast<double>(picture.height) / page.height;
    const double rw = static_cast<double>(picture.width) / page.width;
    // The larger ratio belongs to the side that meets the page edge first. A 2000 x 1000 picture
    // on a 1000 x 2000 page has rh 0.5 and rw 2, is drawn 1000 x 500 and lands at 0, 750, 1000,
    // 1250.
    const double scale = rh >= rw ? rh : rw;
    const std::int32_t drawn_width = truncate_to_dots(picture.width / scale);
    const std::int32_t drawn_height = truncate_to_dots(picture.height / scale);
    // Both sides differ by at most the page size, so the subtraction cannot overflow.
    const std::int32_t left = static_cast<std::int32_t>((static_cast<std::int64_t>(page.width) - drawn_width) / 2);
    const std::int32_t top = static_cast<std::int32_t>((static_cast<std::int64_t>(page.height) - drawn_height) / 2);
    return {left, top, left + drawn_width, top + drawn_height};
}

}  // namespace batch_print
