// Page size and picture placement with any 32-bit sizes, resolutions, sheets and printable areas:
// a range error, or a rectangle inside the printable part of the page that fills it in one
// direction and is centred on the page wherever that part leaves room.
#include <stdexcept>

#include "batch_print/picture/core/page_geometry.h"
#include "fuzz/fuzz_input.h"

using namespace batch_print;

namespace {

// The drawn side's start is the page-centred one unless that would leave the printable span.
void require_centred(std::int32_t page, std::int32_t begin, std::int32_t end, std::int32_t span_begin,
                     std::int32_t span_end) {
    const std::int64_t centred = (static_cast<std::int64_t>(page) - (end - begin)) / 2;
    if (centred >= span_begin && centred + (end - begin) <= span_end) fuzz::require(begin == centred);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto raw = fuzz::bytes(data, size);
    const std::int32_t width_mm = fuzz::take_int32(raw), height_mm = fuzz::take_int32(raw);
    PrinterSheet printer{};
    printer.dpi = {fuzz::take_int32(raw), fuzz::take_int32(raw)};
    printer.sheet = {fuzz::take_int32(raw), fuzz::take_int32(raw)};
    printer.printable_left = fuzz::take_int32(raw);
    printer.printable_top = fuzz::take_int32(raw);
    printer.printable = {fuzz::take_int32(raw), fuzz::take_int32(raw)};
    const PictureSize picture{fuzz::take_int32(raw), fuzz::take_int32(raw)};
    PageDots page{};
    try {
        page = PageGeometry::page_size(width_mm, height_mm, printer.dpi.across, printer.dpi.down);
        fuzz::require(page.width >= 1 && page.height >= 1);
    } catch (const std::range_error&) {
        return 0;
    }
    PageGeometry::needs_turn(picture, page, printer.dpi);
    DotRect area{};
    try {
        area = PageGeometry::printable_part(page, printer);
    } catch (const std::range_error&) {
        return 0;
    }
    fuzz::require(0 <= area.left && area.left < area.right && area.right <= page.width);
    fuzz::require(0 <= area.top && area.top < area.bottom && area.bottom <= page.height);
    try {
        const DotRect r = PageGeometry::fit(picture, page, printer.dpi, area);
        fuzz::require(area.left <= r.left && r.left <= r.right && r.right <= area.right);
        fuzz::require(area.top <= r.top && r.top <= r.bottom && r.bottom <= area.bottom);
        // Filling the area in one direction (up to the truncation of one dot).
        fuzz::require(r.right - r.left >= area.right - area.left - 1 || r.bottom - r.top >= area.bottom - area.top - 1);
        require_centred(page.width, r.left, r.right, area.left, area.right);
        require_centred(page.height, r.top, r.bottom, area.top, area.bottom);
    } catch (const std::range_error&) {
        fuzz::require(picture.width <= 0 || picture.height <= 0);
    }
    return 0;
}
