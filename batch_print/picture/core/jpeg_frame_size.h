#pragma once
// The picture size that a JPEG file declares in its frame header, read from the file's own bytes
// so that a picture too large to hold is refused before a decoder allocates for it: a decoder
// may decode the whole frame as soon as the file is opened (Wine's does).
#include <cstdint>
#include <optional>
#include <span>

namespace batch_print {

struct DeclaredSize {
    std::uint32_t width;
    std::uint32_t height;
    friend bool operator==(const DeclaredSize&, const DeclaredSize&) = default;
};

// Width and height from the first frame header (any SOFn marker) before the picture data, or
// nothing when `jpeg` does not start a JPEG file, or holds no frame header before its scan or
// its end. Stray bytes between segments are passed over as decoders pass over them.
std::optional<DeclaredSize> read_jpeg_frame_size(std::span<const std::uint8_t> jpeg);

}  // namespace batch_print
