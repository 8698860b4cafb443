#pragma once
// How a decoded picture goes onto the page: the turn that makes it upright and then suits the
// page, and where it lands. The printer side only carries this out.
#include <cstdint>
#include <optional>

#include "batch_print/core/page_geometry.h"
#include "batch_print/core/rotate_bitmap.h"

namespace batch_print {

struct PrinterDpi {
    std::int32_t across;
    std::int32_t down;
};

struct PicturePlacement {
    PageDots page;
    PictureTurn turn;   // applied to the decoded pixels
    PictureSize drawn;  // the picture after the turn
    TargetRect target;
    friend bool operator==(const PicturePlacement&, const PicturePlacement&) = default;
};

// The orientation mark is applied first, so the landscape rule sees the picture upright; a
// landscape picture on a portrait page is then turned a quarter clockwise, both as one turn.
// Throws std::range_error for an empty picture or a page without dots.
PicturePlacement place_picture(PictureSize decoded, std::optional<int> orientation_mark, PageSizeMm page,
                               PrinterDpi dpi);

}  // namespace batch_print
