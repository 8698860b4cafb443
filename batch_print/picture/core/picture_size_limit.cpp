/*
 * Judges a picture by its sides and pixel count, then by the memory that printing it needs. Both
 * public verdicts share the same side check; the one for held pictures goes on to compare the
 * computed peak with the bytes available. Sums that could overflow run through helpers that return
 * nothing on overflow, and that ends in a refusal rather than a wrapped, small-looking number.
 */
#include "batch_print/picture/core/picture_size_limit.h"

#include <algorithm>
#include <cstddef>
#include <limits>

#include "batch_print/picture/core/area_downscale.h"

namespace batch_print {
namespace {

constexpr std::uint64_t held_pixel_bytes = 4;
constexpr std::uint64_t turned_pixel_bytes = 3;
// Rows are addressed with signed 32-bit byte offsets (the decoder's rectangles, the drawing
// call's bitmap header), four bytes a pixel.
constexpr std::uint64_t longest_side = std::numeric_limits<std::int32_t>::max() / held_pixel_bytes;

std::optional<std::uint64_t> times(std::uint64_t a, std::uint64_t b) {
    // Dividing the maximum by `a` finds overflow before multiplying; the zero test comes first
    // because it guards that division.
    if (a != 0 && b > std::numeric_limits<std::uint64_t>::max() / a) return std::nullopt;
    return a * b;
}

std::optional<std::uint64_t> plus(std::optional<std::uint64_t> a, std::optional<std::uint64_t> b) {
    if (!a || !b || *b > std::numeric_limits<std::uint64_t>::max() - *a) return std::nullopt;
    return *a + *b;
}

PictureSizeVerdict judge_sides(std::uint32_t width, std::uint32_t height, std::uint64_t pixel_limit) {
    if (width == 0 || height == 0) return PictureSizeVerdict::NoArea;
    // Independent of `pixel_limit`, so a caller passing a higher limit still cannot let a row
    // offset overflow.
    if (width > longest_side || height > longest_side) return PictureSizeVerdict::TooManyPixels;
    const auto pixels = times(width, height);
    if (!pixels || *pixels > pixel_limit) return PictureSizeVerdict::TooManyPixels;
    return PictureSizeVerdict::Fits;
}

}  // namespace

PictureSizeVerdict judge_declared_size(std::uint32_t width, std::uint32_t height, std::uint64_t pixel_limit) {
    return judge_sides(width, height, pixel_limit);
}

// Held 10 by 5, turned and not scaled: 200 bytes for the picture, turned rows of 15 bytes padded
// to 16, times 10 rows, so 360 in all.
std::optional<std::uint64_t> print_peak_bytes(const HeldPicture& held) {
    const auto pixels = times(held.width, held.height);
    if (!pixels) return std::nullopt;
    const auto picture = times(*pixels, held_pixel_bytes);
    // A turned row of the 24-bit copy is padded to four bytes.
    const std::uint64_t turned_row = (std::uint64_t{held.height} * turned_pixel_bytes + 3) & ~std::uint64_t{3};
    const auto turned = held.turned ? times(turned_row, held.width) : std::optional<std::uint64_t>(0);
    const auto decoding = held.scaled ? plus(times(held.decoded_width * held_pixel_bytes, held.band_rows),
                                             AreaDownscaler::working_bytes(held.decoded_width, held.width))
                                      : std::optional<std::uint64_t>(0);
    if (!turned || !decoding) return std::nullopt;
    return plus(picture, std::max(*turned, *decoding));
}

PictureSizeVerdict judge_held_size(const HeldPicture& held, std::uint64_t available_bytes, std::uint64_t pixel_limit) {
    const PictureSizeVerdict sides = judge_sides(held.width, held.height, pixel_limit);
    if (sides != PictureSizeVerdict::Fits) return sides;
    // The sides judged above are the scaled ones; the decoder's rows can be much wider and need
    // their own bound.
    if (held.scaled && held.decoded_width > longest_side) return PictureSizeVerdict::TooManyPixels;
    const auto peak = print_peak_bytes(held);
    // An overflowed peak counts as too little memory, as does one beyond what `size_t` can
    // express, however much is reported available.
    if (!peak || *peak > available_bytes || *peak > std::numeric_limits<std::size_t>::max())
        return PictureSizeVerdict::TooLittleMemory;
    return PictureSizeVerdict::Fits;
}

}  // namespace batch_print
