#pragma once
// The orientation mark that cameras and phones put in a JPEG picture (Exif tag 274), read
// from the picture's own bytes: the platform decoders do not all report it.
#include <cstdint>
#include <optional>
#include <span>

#include "batch_print/picture/core/rotate_bitmap.h"

namespace batch_print {

// The mark (1 to 8) from the first Exif APP1 segment before the picture data, or nothing when
// the picture has none, or the segment is cut short, malformed or points outside itself.
// `jpeg` is the start of the file; a few hundred kilobytes hold every segment before the data.
std::optional<int> read_exif_orientation(std::span<const std::uint8_t> jpeg);

// What turns the stored picture upright, as viewers show it (1 and unknown marks: nothing).
PictureTurn upright_turn(std::optional<int> orientation);

}  // namespace batch_print
