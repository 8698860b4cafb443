#pragma once
// Whether a picture can be held for printing, decided from the size its header declares, before
// a single pixel is decoded: a picture that claims to be huge must be refused, not attempted.
#include <cstdint>
#include <optional>

namespace batch_print {

// The most pixels a picture may have. A 64-bit process holds 200 megapixels in 1.6 GB of its own
// buffers at the peak (more than the largest camera pictures need); a 32-bit one has 2 GB of
// address space in all, shared with the system's libraries and the printer driver, and needs each
// buffer in one piece, so 50 megapixels (two buffers of 200 MB) leaves room to spare.
inline constexpr std::uint64_t picture_pixel_limit = sizeof(void*) >= 8 ? 200'000'000 : 50'000'000;

enum class PictureSizeVerdict {
    Fits,
    NoArea,          // a side of 0 pixels
    TooManyPixels,   // above the pixel limit, or a side too long for the row arithmetic
    TooLittleMemory  // the buffers would not fit in the memory available
};

// The tool's own bytes held at once at the peak of printing (the printer driver's come on top):
// the decoded 32-bit picture, and beside it one more whole-picture buffer of at most 4 bytes a
// pixel: the decoder's own copy of the frame (Wine's keeps one, 3 bytes a pixel for colour and 4
// for CMYK) or, once that is gone, the turned 24-bit picture (3 bytes a pixel and row padding).
// Nothing when that does not fit in 64 bits.
std::optional<std::uint64_t> print_peak_bytes(std::uint32_t width, std::uint32_t height);

// `width` and `height` as the file declares them.
PictureSizeVerdict judge_picture_size(std::uint32_t width, std::uint32_t height, std::uint64_t available_bytes,
                                      std::uint64_t pixel_limit = picture_pixel_limit);

}  // namespace batch_print
