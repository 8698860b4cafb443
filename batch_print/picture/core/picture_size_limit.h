#pragma once
// Whether a picture can be printed, judged twice before a single pixel is decoded: from the size
// its header declares (a picture that claims to be huge is refused, not attempted), and from what
// printing it will hold, which for a picture scaled down to the printer is far less than the
// picture itself.
#include <cstdint>
#include <optional>

namespace batch_print {

// The most pixels a picture may declare in any build: more than the largest camera pictures.
inline constexpr std::uint64_t declared_pixel_limit = 200'000'000;

// The most pixels the tool holds as one picture. A 64-bit process holds 200 megapixels in 1.4 GB
// of its own buffers at the peak; a 32-bit one has 2 GB of address space in all, shared with the
// system's libraries, the decoder and the printer driver, and needs each buffer in one piece, so
// 50 megapixels (buffers of 200 and 150 MB) leaves room to spare.
inline constexpr std::uint64_t held_pixel_limit = sizeof(void*) >= 8 ? 200'000'000 : 50'000'000;

enum class PictureSizeVerdict {
    Fits,
    NoArea,          // a side of 0 pixels
    TooManyPixels,   // above a pixel limit, or a side too long for the row arithmetic
    TooLittleMemory  // the buffers would not fit in the memory available
};

// `width` and `height` as the file declares them.
PictureSizeVerdict judge_declared_size(std::uint32_t width, std::uint32_t height,
                                       std::uint64_t pixel_limit = declared_pixel_limit);

// What printing holds: the picture as held (scaled down, or as decoded when it is not), its
// turned copy when it is turned, and while a scaled picture is decoded, one band of decoded rows
// and the scaler's sums.
struct HeldPicture {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    bool turned = false;
    bool scaled = false;
    std::uint32_t decoded_width = 0;  // of the rows the scaler is given
    std::uint32_t band_rows = 0;
};

// The tool's own bytes held at once at the peak (the decoder's and the printer driver's come on
// top): the held 32-bit picture, and beside it the larger of the turned 24-bit copy (made after
// decoding) and the band with the sums (gone by then). Nothing when that does not fit in 64 bits.
std::optional<std::uint64_t> print_peak_bytes(const HeldPicture& held);

PictureSizeVerdict judge_held_size(const HeldPicture& held, std::uint64_t available_bytes,
                                   std::uint64_t pixel_limit = held_pixel_limit);

}  // namespace batch_print
