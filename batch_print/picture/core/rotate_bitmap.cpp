#include "batch_print/picture/core/rotate_bitmap.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <utility>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#endif
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#define BATCH_PRINT_ROTATE_SSSE3 1
#include <immintrin.h>
#endif

namespace batch_print {
namespace {

constexpr std::size_t source_pixel_bytes = 4;
constexpr std::size_t target_pixel_bytes = 3;

// Tiles of the destination small enough that the source rows they read and the destination
// rows they write stay in the first-level cache and its address translations while a tile is
// done. Measured on 6000 by 4000: taller tiles (32 rows) run twice to three times slower.
constexpr std::size_t tile_rows = 16;
constexpr std::size_t tile_columns = 64;
// Tiles are grouped in blocks of this many source rows and columns, so that the pages a block
// touches (a page or two per source row, as many per destination row) stay in the translation
// cache: on 6000 by 4000, up to 40% less time than strips running the full height.
constexpr std::size_t block_size = 1024;
// Each source row is on a page of its own, beyond the reach of the hardware prefetcher: the
// rows this far below are asked for while the current ones are turned (15 to 40% less time).
constexpr std::size_t prefetch_rows = 16;

void check_sizes(std::size_t source_size, std::int32_t width, std::int32_t height, std::size_t destination_size,
                 std::size_t destination_rows, std::size_t destination_stride) {
    if (width < 0 || height < 0) throw std::invalid_argument("picture size is negative");
    const auto pixels = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    if (source_size != pixels * source_pixel_bytes)
        throw std::invalid_argument("source buffer does not match the picture size");
    if (destination_size != destination_rows * destination_stride)
        throw std::invalid_argument("destination buffer does not match the turned picture size");
}

void copy_pixel(const std::uint8_t* source, std::uint8_t* target) { std::memcpy(target, source, target_pixel_bytes); }

#if defined(__SSE2__) || defined(_M_X64)
// Source rows r..r+3 at columns c..c+3 become destination rows c..c+3 at columns r..r+3: a
// 4 by 4 transpose of 32-bit pixels, then each row of four packed into twelve bytes.
void transpose_block(const std::uint8_t* source, std::size_t source_stride, std::uint8_t* target,
                     std::size_t target_stride) {
    const auto load = [&](std::size_t row) {
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + row * source_stride));
    };
    const __m128i r0 = load(0), r1 = load(1), r2 = load(2), r3 = load(3);
    const __m128i t0 = _mm_unpacklo_epi32(r0, r1), t1 = _mm_unpacklo_epi32(r2, r3);
    const __m128i t2 = _mm_unpackhi_epi32(r0, r1), t3 = _mm_unpackhi_epi32(r2, r3);
    const __m128i columns[4] = {_mm_unpacklo_epi64(t0, t1), _mm_unpackhi_epi64(t0, t1), _mm_unpacklo_epi64(t2, t3),
                                _mm_unpackhi_epi64(t2, t3)};
    const __m128i low_pixel = _mm_set1_epi64x(0xFFFFFF);
    const __m128i high_pixel = _mm_set1_epi64x(0xFFFFFF000000LL);
    for (int c = 0; c < 4; ++c) {
        // Each 64-bit half holds two pixels: drop their unused bytes, giving six bytes each,
        // then move the upper six bytes next to the lower six.
        const __m128i pairs = _mm_or_si128(_mm_and_si128(columns[c], low_pixel),
                                           _mm_and_si128(_mm_srli_epi64(columns[c], 8), high_pixel));
        const __m128i packed = _mm_or_si128(_mm_move_epi64(pairs), _mm_slli_si128(_mm_srli_si128(pairs, 8), 6));
        std::uint8_t* out = target + c * target_stride;
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out), packed);
        const std::int32_t last = _mm_cvtsi128_si32(_mm_srli_si128(packed, 8));
        std::memcpy(out + 8, &last, 4);
    }
}
#else
void transpose_block(const std::uint8_t* source, std::size_t source_stride, std::uint8_t* target,
                     std::size_t target_stride) {
    for (std::size_t r = 0; r < 4; ++r)
        for (std::size_t c = 0; c < 4; ++c)
            copy_pixel(source + r * source_stride + c * source_pixel_bytes,
                       target + c * target_stride + r * target_pixel_bytes);
}
#endif

// A W by H source as the turns walk it: its row length in bytes, and how far whole 4 by 4 blocks
// reach across (w4) and down (h4).
struct BlockReach {
    std::size_t source_stride;
    std::size_t w4;
    std::size_t h4;
};

BlockReach block_reach(std::size_t w, std::size_t h) {
    return {w * source_pixel_bytes, w & ~std::size_t{3}, h & ~std::size_t{3}};
}

// What the 4 by 4 blocks leave: the last destination rows and columns.
void copy_edges(const std::uint8_t* src, std::size_t w, std::size_t h, std::uint8_t* dst, std::size_t stride) {
    const auto [source_stride, w4, h4] = block_reach(w, h);
    for (std::size_t y = 0; y < w; ++y) {
        const std::size_t x_start = y < w4 ? h4 : 0;
        for (std::size_t x = x_start; x < h; ++x)
            copy_pixel(src + x * source_stride + y * source_pixel_bytes, dst + y * stride + x * target_pixel_bytes);
    }
}

// Destination pixel (x, y) is source pixel x * W + y of the bottom-up buffer: a destination
// row walks down a source column. Tiles keep those column walks inside the cache, and
// inside a tile blocks of 4 by 4 pixels are read as four rows and written as four rows.
void turn_portable(const std::uint8_t* src, std::size_t w, std::size_t h, std::uint8_t* dst, std::size_t stride) {
    const auto [source_stride, w4, h4] = block_reach(w, h);
    for (std::size_t y0 = 0; y0 < w4; y0 += tile_rows) {
        const std::size_t y1 = std::min(w4, y0 + tile_rows);
        for (std::size_t x0 = 0; x0 < h4; x0 += tile_columns) {
            const std::size_t x1 = std::min(h4, x0 + tile_columns);
            for (std::size_t x = x0; x < x1; x += 4) {
                for (std::size_t y = y0; y < y1; y += 4) {
                    transpose_block(src + x * source_stride + y * source_pixel_bytes, source_stride,
                                    dst + y * stride + x * target_pixel_bytes, stride);
                }
            }
        }
    }
    copy_edges(src, w, h, dst, stride);
}

#if defined(BATCH_PRINT_ROTATE_SSSE3)
// One tile: source rows [x0, x1) and columns [y0, y1), multiples of four, in 4 by 4 blocks,
// each a transpose and a byte shuffle packing four pixels into twelve bytes. Every destination
// row is written forwards, so a sixteen-byte store may spill four bytes into the next block of
// its row, written later; the last block of a row (x + 4 == h4) stores exactly twelve.
__attribute__((target("ssse3"))) void turn_tile_ssse3(const std::uint8_t* src, std::size_t source_stride,
                                                      std::uint8_t* dst, std::size_t stride, std::size_t h4,
                                                      std::size_t x0, std::size_t x1, std::size_t y0, std::size_t y1) {
    const __m128i pack = _mm_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
    const std::size_t tile_bytes = (y1 - y0) * source_pixel_bytes;
    for (std::size_t x = x0; x < x1; x += 4) {
        const std::uint8_t* row = src + x * source_stride + y0 * source_pixel_bytes;
        if (x + prefetch_rows + 4 <= h4) {
            const std::uint8_t* ahead = row + prefetch_rows * source_stride;
            for (int i = 0; i < 4; ++i, ahead += source_stride) {
                _mm_prefetch(reinterpret_cast<const char*>(ahead), _MM_HINT_T0);
                _mm_prefetch(reinterpret_cast<const char*>(ahead + tile_bytes - 1), _MM_HINT_T0);
            }
        }
        const bool last = x + 4 == h4;
        for (std::size_t y = y0; y < y1; y += 4, row += 4 * source_pixel_bytes) {
            // Plain calls, not a lambda: a lambda does not take this function's target, and the
            // 32-bit build has no SSE2 outside it.
            const __m128i r0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row));
            const __m128i r1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + source_stride));
            const __m128i r2 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + 2 * source_stride));
            const __m128i r3 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + 3 * source_stride));
            const __m128i t0 = _mm_unpacklo_epi32(r0, r1), t1 = _mm_unpacklo_epi32(r2, r3);
            const __m128i t2 = _mm_unpackhi_epi32(r0, r1), t3 = _mm_unpackhi_epi32(r2, r3);
            const __m128i packed[4] = {
                _mm_shuffle_epi8(_mm_unpacklo_epi64(t0, t1), pack), _mm_shuffle_epi8(_mm_unpackhi_epi64(t0, t1), pack),
                _mm_shuffle_epi8(_mm_unpacklo_epi64(t2, t3), pack), _mm_shuffle_epi8(_mm_unpackhi_epi64(t2, t3), pack)};
            std::uint8_t* out = dst + y * stride + x * target_pixel_bytes;
            for (int c = 0; c < 4; ++c, out += stride) {
                if (!last) {
                    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), packed[c]);
                } else {
                    _mm_storel_epi64(reinterpret_cast<__m128i*>(out), packed[c]);
                    const std::int32_t rest = _mm_cvtsi128_si32(_mm_srli_si128(packed[c], 8));
                    std::memcpy(out + 8, &rest, 4);
                }
            }
        }
    }
}

__attribute__((target("ssse3"))) void turn_ssse3(const std::uint8_t* src, std::size_t w, std::size_t h,
                                                 std::uint8_t* dst, std::size_t stride) {
    const auto [source_stride, w4, h4] = block_reach(w, h);
    for (std::size_t by = 0; by < w4; by += block_size) {
        const std::size_t by1 = std::min(w4, by + block_size);
        for (std::size_t bx = 0; bx < h4; bx += block_size) {
            const std::size_t bx1 = std::min(h4, bx + block_size);
            for (std::size_t y0 = by; y0 < by1; y0 += tile_rows) {
                const std::size_t y1 = std::min(by1, y0 + tile_rows);
                for (std::size_t x0 = bx; x0 < bx1; x0 += tile_columns)
                    turn_tile_ssse3(src, source_stride, dst, stride, h4, x0, std::min(bx1, x0 + tile_columns), y0, y1);
            }
        }
    }
    copy_edges(src, w, h, dst, stride);
}
#endif

// Where a destination pixel comes from: its source column and its row counted from the top.
struct Point {
    std::int64_t x;
    std::int64_t y;
};

Point source_of(PictureTurn turn, std::int64_t width, std::int64_t height, Point target) {
    std::int64_t target_width = turns_sides(turn) ? height : width;
    std::int64_t target_height = turns_sides(turn) ? width : height;
    for (int i = 0; i < turn.quarter_turns; ++i) {
        target = {target.y, target_width - 1 - target.x};
        std::swap(target_width, target_height);
    }
    if (turn.mirrored) target.x = width - 1 - target.x;
    return target;
}

}  // namespace

std::size_t dib24_stride(std::int32_t width) {
    return (static_cast<std::size_t>(width) * target_pixel_bytes + 3) & ~std::size_t{3};
}

void rotate_quarter_clockwise_reference(std::span<const std::uint8_t> source, std::int32_t width, std::int32_t height,
                                        std::span<std::uint8_t> destination) {
    const std::size_t stride = dib24_stride(height);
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

void rotate_quarter_clockwise(std::span<const std::uint8_t> source, std::int32_t width, std::int32_t height,
                              std::span<std::uint8_t> destination) {
    const std::size_t stride = dib24_stride(height);
    check_sizes(source.size(), width, height, destination.size(), static_cast<std::size_t>(width), stride);
    const auto w = static_cast<std::size_t>(width);
    const auto h = static_cast<std::size_t>(height);
#if defined(BATCH_PRINT_ROTATE_SSSE3)
    if (__builtin_cpu_supports("ssse3")) return turn_ssse3(source.data(), w, h, destination.data(), stride);
#endif
    turn_portable(source.data(), w, h, destination.data(), stride);
}

Bgr24Bitmap rotate_quarter_clockwise(std::span<const std::uint8_t> source, std::int32_t width, std::int32_t height) {
    Bgr24Bitmap turned;
    turned.width = height;
    turned.height = width;
    turned.stride = dib24_stride(height);
    turned.pixels.resize(turned.stride * static_cast<std::size_t>(std::max(width, 0)));
    rotate_quarter_clockwise(source, width, height, turned.pixels);
    return turned;
}

PictureTurn then(PictureTurn first, PictureTurn second) {
    // Mirroring after a turn equals mirroring first and turning the other way.
    if (second.mirrored) return {(second.quarter_turns - first.quarter_turns + 4) % 4, !first.mirrored};
    return {(first.quarter_turns + second.quarter_turns) % 4, first.mirrored};
}

bool turns_sides(PictureTurn turn) { return turn.quarter_turns % 2 != 0; }

Bgr24Bitmap turn_bitmap(std::span<const std::uint8_t> source, std::int32_t width, std::int32_t height,
                        PictureTurn turn) {
    if (turn.quarter_turns < 0 || turn.quarter_turns > 3) throw std::invalid_argument("quarter turns out of range");
    if (turn == PictureTurn{1, false}) return rotate_quarter_clockwise(source, width, height);

    Bgr24Bitmap turned;
    turned.width = turns_sides(turn) ? height : width;
    turned.height = turns_sides(turn) ? width : height;
    turned.stride = dib24_stride(turned.width);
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
    const auto rows = static_cast<std::int64_t>(tile_rows);
    const auto columns = static_cast<std::int64_t>(tile_columns);
    for (std::int64_t y0 = 0; y0 < target_height; y0 += rows) {
        const std::int64_t y1 = std::min(target_height, y0 + rows);
        for (std::int64_t x0 = 0; x0 < target_width; x0 += columns) {
            const std::int64_t x1 = std::min(target_width, x0 + columns);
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
