/*
 * Decides from two declared sides whether a picture's buffers can be held, using overflow-checked
 * 64-bit products. The tests run in the order area, side length, pixel count, memory, and the
 * first that fails names the verdict. The memory figure counts 8 bytes a pixel.
 */
#include "batch_print/core/picture_size_limit.h"

#include <cstddef>
#include <limits>

namespace batch_print {
namespace {

constexpr std::uint64_t decoded_pixel_bytes = 4;
constexpr std::uint64_t second_buffer_pixel_bytes = 4;
// Rows of the decoded picture are addressed with signed 32-bit byte offsets (the decoder's
// rectangles, the drawing call's bitmap header).
constexpr std::uint64_t longest_side = std::numeric_limits<std::int32_t>::max() / decoded_pixel_bytes;

// Dividing first detects an overflow without causing it; the test for 0 protects the division.
std::optional<std::uint64_t> times(std::uint64_t a, std::uint64_t b) {
    if (a != 0 && b > std::numeric_limits<std::uint64_t>::max() / a) return std::nullopt;
    return a * b;
}

}  // namespace

std::optional<std::uint64_t> print_peak_bytes(std::uint32_t width, std::uint32_t height) {
    const auto pixels = times(width, height);
    if (!pixels) return std::nullopt;
    return times(*pixels, decoded_pixel_bytes + second_buffer_pixel_bytes);
}

PictureSizeVerdict judge_picture_size(std::uint32_t width, std::uint32_t height, std::uint64_t available_bytes,
                                      std::uint64_t pixel_limit) {
    if (width == 0 || height == 0) return PictureSizeVerdict::NoArea;
    if (width > longest_side || height > longest_side) return PictureSizeVerdict::TooManyPixels;
    const auto pixels = times(width, height);
    if (!pixels || *pixels > pixel_limit) return PictureSizeVerdict::TooManyPixels;
    const auto peak = print_peak_bytes(width, height);
    // For example, 10,000 by 5,000 pixels peak at 400,000,000 bytes. The size_t bound matters
    // where size_t has 32 bits.
    if (!peak || *peak > available_bytes || *peak > std::numeric_limits<std::size_t>::max())
        return PictureSizeVerdict::TooLittleMemory;
    return PictureSizeVerdict::Fits;
}

}  // namespace batch_print
