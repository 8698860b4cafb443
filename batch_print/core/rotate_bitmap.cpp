#include "batch_print/core/rotate_bitmap.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <utility>

namespace batch_print {
namespace {

constexpr std::size_t source_pixel_bytes = 4;
constexpr std::size_t target_pixel_bytes = 3;

// Tiles of the destination small enough that the source rows they read and the destination
// rows they write both stay in the first-level cache while a tile is done.
constexpr std::int32_t tile_rows = 32;
constexpr std::int32_t tile_columns = 64;

void check_sizes(std::size_t source_size, std::int32_t width, std::int32_t height, std::size_t destination_size,
                 std::size_t destination_rows, std::size_t destination_stride) {
    if (width < 0 || height < 0) throw std::invalid_argument("picture size is negative");
    const auto pixels = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    if (source_size != pixels * source_pixel_bytes) throw std::invalid_argument("source buffer does not match the picture size");
    if (destination_size != destination_rows * destination_stride)
        throw std::invalid_argument("destination buffer does not match the turned picture size");
}

void copy_pixel(const std::uint8_t* source, std::uint8_t* target) { std::memcpy(target, source, target_pixel_bytes); }

// Where a destination pixel comes from: its source column and its row counted from the top.
struct Point {
    std::int64_t x;
    std::int64_t y;
};

Point source_of(PictureTurn turn, std::int64_t width, std::int64_t height, Point target) {
    std::int64_t target_width = TurnsSides(turn) ? height : width;
    std::int64_t target_height = TurnsSides(turn) ? width : height;
    for (int i = 0; i < turn.quarter_turns; ++i) {
        target = {target.y, target_width - 1 - target.x};
        std::swap(target_width, target_height);
    }
    if (turn.mirrored) target.x = width - 1 - target.x;
    return target;
}

}  // namespace

std::size_t Dib24Stride(std::int32_t width) {
    return (static_cast<std::size_t>(width) * target_pixel_bytes + 3) & ~std::size_t{3};
}

void RotateBitmap90Reference(std::span<const std::uint8_t> source, std::int32_t width, std::int32_t height,
                             std::span<std::uint8_t> destination) {
    const std::size_t stride = Dib24Stride(height);
    check_sizes(source.size(), width, height, destination.size(), static_cast<std::size_t>(width), stride);
    const auto w = static_cast<std::size_t>(width);
    for (std::size_t y = 0; y < w; ++y) {
        std::uint8_t* row = destination.data() + y * stride;
        for (std::size_t x = 0; x < static_cast<std::size_t>(height); ++x) {
            const std::uint8_t* pixel = source.data() + (x * w + y) * source_pixel_bytes;
            row[x * 3 + 0] = pixel[0];
            row[x * 3 + 1] = pixel[1];
            row[x * 3 + 2] = pixel[2];
        }
    }
}

void RotateBitmap90(std::span<const std::uint8_t> source, std::int32_t width, std::int32_t height,
                    std::span<std::uint8_t> destination) {
    const std::size_t stride = Dib24Stride(height);
    check_sizes(source.size(), width, height, destination.size(), static_cast<std::size_t>(width), stride);
    // Destination pixel (x, y) is source pixel x * W + y of the bottom-up buffer: a destination
    // row walks down a source column. Tiles keep those column walks inside the cache.
    const auto w = static_cast<std::size_t>(width);
    const auto h = static_cast<std::size_t>(height);
    const std::uint8_t* src = source.data();
    std::uint8_t* dst = destination.data();
    for (std::size_t y0 = 0; y0 < w; y0 += tile_rows) {
        const std::size_t y1 = std::min(w, y0 + tile_rows);
        for (std::size_t x0 = 0; x0 < h; x0 += tile_columns) {
            const std::size_t x1 = std::min(h, x0 + tile_columns);
            // Four-byte stores are faster than three-byte ones; the spare byte lands on the
            // next pixel of the row, written right after (or later, by the next tile). The
            // row's last pixel is stored with three bytes so padding and the next row stay.
            const std::size_t x_wide_end = x1 == h ? x1 - 1 : x1;
            for (std::size_t y = y0; y < y1; ++y) {
                std::uint8_t* out = dst + y * stride + x0 * target_pixel_bytes;
                const std::uint8_t* in = src + (x0 * w + y) * source_pixel_bytes;
                const std::size_t in_step = w * source_pixel_bytes;
                std::size_t x = x0;
                for (; x < x_wide_end; ++x) {
                    std::uint32_t pixel;
                    std::memcpy(&pixel, in, 4);
                    std::memcpy(out, &pixel, 4);
                    out += target_pixel_bytes;
                    in += in_step;
                }
                for (; x < x1; ++x) {
                    copy_pixel(in, out);
                    out += target_pixel_bytes;
                    in += in_step;
                }
            }
        }
    }
}

Bgr24Bitmap RotateBitmap90(std::span<const std::uint8_t> source, std::int32_t width, std::int32_t height) {
    Bgr24Bitmap turned;
    turned.width = height;
    turned.height = width;
    turned.stride = Dib24Stride(height);
    turned.pixels.resize(turned.stride * static_cast<std::size_t>(std::max(width, 0)));
    RotateBitmap90(source, width, height, turned.pixels);
    return turned;
}

PictureTurn Then(PictureTurn first, PictureTurn second) {
    // Mirroring after a turn equals mirroring first and turning the other way.
    if (second.mirrored) return {(second.quarter_turns - first.quarter_turns + 4) % 4, !first.mirrored};
    return {(first.quarter_turns + second.quarter_turns) % 4, first.mirrored};
}

bool TurnsSides(PictureTurn turn) { return turn.quarter_turns % 2 != 0; }

Bgr24Bitmap TurnBitmap(std::span<const std::uint8_t> source, std::int32_t width, std::int32_t height,
                       PictureTurn turn) {
    if (turn.quarter_turns < 0 || turn.quarter_turns > 3) throw std::invalid_argument("quarter turns out of range");
    if (turn == PictureTurn{1, false}) return RotateBitmap90(source, width, height);

    Bgr24Bitmap turned;
    turned.width = TurnsSides(turn) ? height : width;
    turned.height = TurnsSides(turn) ? width : height;
    turned.stride = Dib24Stride(turned.width);
    check_sizes(source.size(), width, height, turned.stride * static_cast<std::size_t>(turned.height),
                static_cast<std::size_t>(turned.height), turned.stride);
    turned.pixels.resize(turned.stride * static_cast<std::size_t>(turned.height));
    if (turned.width == 0 || turned.height == 0) return turned;

    // The map from destination to source is affine: a start and a step per destination column
    // and per destination row, as offsets into the bottom-up source buffer.
    const auto index_of = [&](Point target) {
        const Point from = source_of(turn, width, height, target);
        return (height - 1 - from.y) * static_cast<std::int64_t>(width) + from.x;
    };
    const std::int64_t start = index_of({0, 0});
    const std::int64_t column_step = index_of({1, 0}) - start;
    const std::int64_t row_step = index_of({0, 1}) - start;

    const auto target_width = static_cast<std::int64_t>(turned.width);
    const auto target_height = static_cast<std::int64_t>(turned.height);
    for (std::int64_t y0 = 0; y0 < target_height; y0 += tile_rows) {
        const std::int64_t y1 = std::min(target_height, y0 + tile_rows);
        for (std::int64_t x0 = 0; x0 < target_width; x0 += tile_columns) {
            const std::int64_t x1 = std::min(target_width, x0 + tile_columns);
            for (std::int64_t y = y0; y < y1; ++y) {
                std::uint8_t* out = turned.pixels.data() + static_cast<std::size_t>(y) * turned.stride +
                                    static_cast<std::size_t>(x0) * target_pixel_bytes;
                std::int64_t index = start + y * row_step + x0 * column_step;
                for (std::int64_t x = x0; x < x1; ++x) {
                    copy_pixel(source.data() + static_cast<std::size_t>(index) * source_pixel_bytes, out);
                    out += target_pixel_bytes;
                    index += column_step;
                }
            }
        }
    }
    return turned;
}

}  // namespace batch_print
