#pragma once
// Turning decoded pictures: from the 32-bit image (blue, green, red, unused; bottom row first)
// to a 24-bit picture (blue, green, red; top row first; rows padded to 4 bytes as in a
// device-independent bitmap).
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace batch_print {

// Bytes per row of a 24-bit device-independent bitmap.
std::size_t dib24_stride(std::int32_t width);

struct Bgr24Bitmap {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::size_t stride = 0;
    std::vector<std::uint8_t> pixels;  // top row first
};

// A quarter turn clockwise: the W by H source becomes H by W, its top-left corner ending at the
// top-right. `destination` holds W rows of dib24_stride(H) bytes. Throws std::invalid_argument
// when a buffer does not match the sizes.
void rotate_quarter_clockwise(std::span<const std::uint8_t> source, std::int32_t width, std::int32_t height,
                              std::span<std::uint8_t> destination);
Bgr24Bitmap rotate_quarter_clockwise(std::span<const std::uint8_t> source, std::int32_t width, std::int32_t height);

// The plain per-pixel loop, walking the source column by column: the turn by its definition,
// which the fast turn must match byte for byte (the tests and the benchmark compare the two).
void rotate_quarter_clockwise_reference(std::span<const std::uint8_t> source, std::int32_t width, std::int32_t height,
                                        std::span<std::uint8_t> destination);

// One of the eight ways to turn and mirror a picture: first mirror left to right (when
// `mirrored`), then turn clockwise by `quarter_turns` quarters (0 to 3).
struct PictureTurn {
    int quarter_turns = 0;
    bool mirrored = false;
    friend bool operator==(const PictureTurn&, const PictureTurn&) = default;
};

// `first`, then `second`.
PictureTurn then(PictureTurn first, PictureTurn second);
bool turns_sides(PictureTurn turn);  // width and height change places

// Any of the eight turns, into a 24-bit picture; the quarter turn clockwise is
// rotate_quarter_clockwise.
Bgr24Bitmap turn_bitmap(std::span<const std::uint8_t> source, std::int32_t width, std::int32_t height,
                        PictureTurn turn);

}  // namespace batch_print
