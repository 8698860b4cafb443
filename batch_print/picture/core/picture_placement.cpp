/*
 * Works out how a picture is turned and where it is drawn. The size passes through the orientation
 * mark's turn, then a further quarter turn if the page calls for one, and is fitted into the
 * printable part of the page. The result is kept both in sheet coordinates and relative to the
 * drawing origin.
 */
#include "batch_print/picture/core/picture_placement.h"

#include <limits>
#include <stdexcept>

#include "batch_print/picture/core/exif_orientation.h"

namespace batch_print {
namespace {

PictureSize turned(PictureSize size, PictureTurn turn) {
    return turns_sides(turn) ? PictureSize{size.height, size.width} : size;
}

// The drawing origin is the printable area's corner, so every coordinate on the sheet is drawn
// that far up and to the left.
std::int32_t from_origin(std::int32_t on_sheet, std::int32_t origin) {
    // Subtracted in 64 bits, so the range check sees the true difference.
    const std::int64_t drawn = static_cast<std::int64_t>(on_sheet) - origin;
    if (drawn < std::numeric_limits<std::int32_t>::min() || drawn > std::numeric_limits<std::int32_t>::max())
        throw std::range_error("the printer's drawing origin is out of range");
    return static_cast<std::int32_t>(drawn);
}

DotRect from_drawing_origin(DotRect on_sheet, const PrinterSheet& printer) {
    return {from_origin(on_sheet.left, printer.printable_left), from_origin(on_sheet.top, printer.printable_top),
            from_origin(on_sheet.right, printer.printable_left), from_origin(on_sheet.bottom, printer.printable_top)};
}

}  // namespace

PicturePlacement place_picture(PictureSize decoded, std::optional<int> orientation_mark, PageSizeMm page,
                               const PrinterSheet& printer) {
    PicturePlacement placement{};
    placement.page = PageGeometry::page_size(page.width, page.height, printer.dpi.across, printer.dpi.down);
    placement.turn = upright_turn(orientation_mark);
    // The test needs the upright size: a 4000 × 3000 picture with mark 6 is already 3000 × 4000
    // and gets no second turn.
    if (PageGeometry::needs_turn(turned(decoded, placement.turn), placement.page, printer.dpi))
        placement.turn = then(placement.turn, PictureTurn{1, false});
    // Taken again from the decoded size, since the turn may have changed.
    placement.drawn = turned(decoded, placement.turn);
    const DotRect printable = PageGeometry::printable_part(placement.page, printer);
    placement.on_sheet = PageGeometry::fit(placement.drawn, placement.page, printer.dpi, printable);
    placement.target = from_drawing_origin(placement.on_sheet, printer);
    return placement;
}

}  // namespace batch_print
