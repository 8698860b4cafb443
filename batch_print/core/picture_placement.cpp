/*
 * Gets the page in dots, merges the orientation turn and the landscape turn into one, and fits the
 * picture with its sides as they are after that turn.
 */
#include "batch_print/core/picture_placement.h"

#include "batch_print/core/exif_orientation.h"

namespace batch_print {
namespace {

PictureSize turned(PictureSize size, PictureTurn turn) {
    return turns_sides(turn) ? PictureSize{size.height, size.width} : size;
}

}  // namespace

PicturePlacement place_picture(PictureSize decoded, std::optional<int> orientation_mark, PageSizeMm page,
                               PrinterDpi dpi) {
    PicturePlacement placement{};
    placement.page = PageGeometry::page_size(page.width, page.height, dpi.across, dpi.down);
    placement.turn = upright_turn(orientation_mark);
    // Judged on the sides after the orientation turn: a 4000 x 3000 picture whose mark swaps them
    // counts as 3000 x 4000 and is not turned again.
    if (PageGeometry::needs_turn(turned(decoded, placement.turn), placement.page))
        placement.turn = then(placement.turn, PictureTurn{1, false});
    placement.drawn = turned(decoded, placement.turn);
    placement.target = PageGeometry::fit(placement.drawn, placement.page);
    return placement;
}

}  // namespace batch_print
