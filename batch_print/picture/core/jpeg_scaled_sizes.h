#pragma once
// The sizes a JPEG decoder can deliver while it decodes (an eighth, a quarter, a half of each
// side, rounded up), so that no more is decoded than the page needs.
#include <vector>

#include "batch_print/picture/core/page_geometry.h"

namespace batch_print {

// Those of the reduced sizes that stay at or above `target` on both sides, smallest first;
// none when even the half is smaller than the target (or the picture is empty).
std::vector<PictureSize> jpeg_scaled_sizes_at_least(PictureSize picture, PictureSize target);

}  // namespace batch_print
