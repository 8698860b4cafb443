#pragma once
// How a decoded picture goes onto the sheet: the turn that makes it upright and then suits the
// page, and where it lands. The printer side only carries this out.
#include <cstdint>
#include <optional>

#include "batch_print/picture/core/page_geometry.h"
#include "batch_print/picture/core/rotate_bitmap.h"

namespace batch_print {

struct PicturePlacement {
    PageDots page;
    PictureTurn turn;   // applied to the decoded pixels
    PictureSize drawn;  // the picture after the turn
    DotRect on_sheet;   // from the sheet's corner
    DotRect target;     // the same from the drawing origin, the printable area's corner
    friend bool operator==(const PicturePlacement&, const PicturePlacement&) = default;
};

// The orientation mark is applied first, so the landscape rule sees the picture upright; a
// landscape picture on a portrait page is then turned a quarter clockwise, both as one turn.
// Throws std::range_error for an empty picture, a page without dots or one the printer can print
// no part of.
PicturePlacement place_picture(PictureSize decoded, std::optional<int> orientation_mark, PageSizeMm page,
                               const PrinterSheet& printer);

}  // namespace batch_print
