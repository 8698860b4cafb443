#pragma once
// Scaling a picture down to the printer's pixels before it is drawn: each target pixel is the
// average of the source area it covers (partly covered source pixels count by the part), so a
// page carries no more pixels than the printer can print, with the same result on every system.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "batch_print/picture/core/page_geometry.h"

namespace batch_print {

// Bytes a source pixel takes: grey (one byte), blue-green-red, or blue-green-red and one unused.
enum class SourcePixels { Grey8 = 1, Bgr24 = 3, Bgrx32 = 4 };

// A 32-bit picture (blue, green, red, unused), bottom row first, rows of width × 4 bytes: the
// form the decoded picture has before it is turned.
struct Bgrx32Picture {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::vector<std::uint8_t> pixels;
};

// Takes the source rows top row first, in bands of any number of rows, and keeps only the
// scaled picture and one row of sums: the whole source never needs to be held at once.
class AreaDownscaler {
public:
    // Throws std::invalid_argument unless 0 < target ≤ source on both sides, std::length_error
    // when the scaled picture cannot be held in memory.
    AreaDownscaler(PictureSize source, PictureSize target, SourcePixels format);

    // `rows` source rows, each `stride` bytes apart in `band`. Throws std::invalid_argument when
    // the band is too short or would run past the source's last row.
    void add_rows(std::span<const std::uint8_t> band, std::size_t stride, std::int32_t rows);

    // Every source row has been added and the picture not taken yet.
    bool complete() const { return !taken_ && rows_added_ == source_.height; }
    // The scaled picture, once; throws std::logic_error before every source row has been added
    // and after it was taken.
    Bgrx32Picture take();

    // Bytes held besides the scaled picture: the column weights and the row sums.
    static std::uint64_t working_bytes(std::uint64_t source_width, std::uint64_t target_width);

private:
    void add_row(const std::uint8_t* row);
    template <int PixelBytes>
    void sum_columns(const std::uint8_t* row);
    void finish_target_row();

    PictureSize source_;
    PictureSize target_;
    SourcePixels format_;
    // Target column x sums the source columns from first_column_[x] on, with the integer weights
    // weights_[weight_start_[x] .. weight_start_[x + 1]), which add up to the source width.
    std::vector<std::int32_t> first_column_;
    std::vector<std::uint32_t> weight_start_;
    std::vector<std::uint32_t> weights_;
    std::uint64_t column_multiplier_;     // 2^48 / source width: column sums to 1/256 steps
    std::uint64_t row_multiplier_;        // 2^40 / source height: row sums back to bytes
    std::vector<std::uint32_t> columns_;  // one source row scaled across, three channels per pixel
    std::vector<std::uint64_t> sums_;     // the target row being summed down
    std::int32_t rows_added_ = 0;
    std::int32_t target_row_ = 0;
    bool taken_ = false;
    Bgrx32Picture scaled_;
};

// The same average in floating point, one target pixel at a time, for the tests and the fuzzer:
// the scaler must stay within one step of it in every channel. `source` holds `source.height`
// rows top row first, `stride` bytes apart.
Bgrx32Picture area_downscale_reference(std::span<const std::uint8_t> source, std::size_t stride, PictureSize size,
                                       SourcePixels format, PictureSize target);

}  // namespace batch_print
