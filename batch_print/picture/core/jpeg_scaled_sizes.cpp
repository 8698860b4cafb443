/*
 * Lists the eighth, quarter and half sizes of a picture that still cover the target on both sides.
 */
#include "batch_print/picture/core/jpeg_scaled_sizes.h"

#include <cstdint>

namespace batch_print {

std::vector<PictureSize> jpeg_scaled_sizes_at_least(PictureSize picture, PictureSize target) {
    std::vector<PictureSize> sizes;
    if (picture.width <= 0 || picture.height <= 0) return sizes;
    // Width 1001 gives (1001 + 7) / 8 = 126, enough for a target of 126; rounding down would lose
    // it.
    for (const std::int32_t divisor : {8, 4, 2}) {
        // Rounded up, as the decoder's scaled sizes are.
        const PictureSize size{static_cast<std::int32_t>((std::int64_t{picture.width} + divisor - 1) / divisor),
                               static_cast<std::int32_t>((std::int64_t{picture.height} + divisor - 1) / divisor)};
        if (size.width >= target.width && size.height >= target.height) sizes.push_back(size);
    }
    return sizes;
}

}  // namespace batch_print
