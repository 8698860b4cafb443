/*
 * Shrinks a picture by averaging the source area under each target pixel, with whole-number
 * weights, so that the source can arrive in bands of rows. The constructor works out the weights
 * across and the multipliers that replace division; add_rows then takes the rows in order from the
 * top. Each row is first averaged across into columns_, then added to sums_ by its share of the
 * current target row, which is written out once its last source row is in. take hands over the
 * result after the last row. A separate floating-point function computes the same averages
 * directly from a whole picture in memory.
 */
#include "batch_print/picture/core/area_downscale.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <utility>

#include "batch_print/picture/core/checked_size.h"

namespace batch_print {
namespace {

constexpr std::size_t target_pixel_bytes = 4;

// On a line of `source` pixels scaled to `target`, source pixel i spans [i × target, (i + 1) ×
// target) and target pixel x spans [x × source, (x + 1) × source): the overlaps are whole
// numbers, and those of one target pixel add up to `source`. Exact for any size.
std::uint64_t overlap(std::uint64_t i, std::uint64_t x, std::uint64_t source, std::uint64_t target) {
    // The two spans must touch or overlap: the subtraction is unsigned and would wrap to a huge
    // weight otherwise. With 5 pixels scaled to 2, source pixel 2 spans [4, 6) and target pixel 0
    // spans [0, 5), so their overlap is 1.
    return std::min((i + 1) * target, (x + 1) * source) - std::max(i * target, x * source);
}

std::uint64_t rounded_quotient(std::uint64_t dividend, std::uint64_t divisor) {
    // Adding half the divisor first rounds to the nearest whole number: 7 / 2 gives (7 + 1) / 2 =
    // 4.
    return (dividend + divisor / 2) / divisor;
}

// The bytes of a picture of these sides; raises std::length_error when they do not fit in memory.
std::size_t picture_bytes(std::int32_t width, std::int32_t height, std::size_t pixel_bytes) {
    const auto row = checked_size(static_cast<std::uint64_t>(width), pixel_bytes);
    const auto whole = row ? checked_size(*row, static_cast<std::uint64_t>(height)) : std::nullopt;
    if (!whole) throw std::length_error("picture larger than the memory can hold");
    return *whole;
}

// Whether `rows` rows of `row_bytes`, each `stride` bytes apart, lie within `available` bytes.
bool rows_fit(std::size_t available, std::size_t stride, std::int32_t rows, std::size_t row_bytes) {
    // The last row needs only its own bytes, not a full stride, so a band may end without padding.
    // rows must be at least 1, since rows - 1 is cast to unsigned; add_rows returns early on 0 for
    // this reason.
    const auto needed = checked_size(stride, static_cast<std::uint64_t>(rows - 1), row_bytes);
    return needed && available >= *needed;
}

}  // namespace

AreaDownscaler::AreaDownscaler(PictureSize source, PictureSize target, SourcePixels format)
    : source_(source), target_(target), format_(format) {
    // add_row relies on the target being no taller than the source: a source row then reaches into
    // two target rows at most. A positive target also makes the source sides positive, so the
    // divisions below are never by zero.
    if (target.width <= 0 || target.height <= 0 || target.width > source.width || target.height > source.height)
        throw std::invalid_argument("scaled size must be positive and no larger than the picture");
    const auto sw = static_cast<std::uint64_t>(source.width);
    const auto tw = static_cast<std::uint64_t>(target.width);
    first_column_.resize(tw);
    // One entry more than there are target pixels, so that weight_start_[x + 1] ends the weights
    // of the last one too.
    weight_start_.resize(tw + 1);
    // Neighbouring target pixels share at most one source pixel, so the weights never outnumber sw
    // + tw.
    weights_.reserve(sw + tw);
    for (std::uint64_t x = 0; x < tw; ++x) {
        const std::uint64_t first = x * sw / tw;
        // The - 1 leaves out a pixel that begins exactly where the target pixel ends. For 4 scaled
        // to 2, the last target pixel gets (8 - 1) / 2 = 3; without it, 8 / 2 = 4 would lie past
        // the row. For 5 scaled to 2, the weights come out as 2, 2, 1 and 1, 2, 2.
        const std::uint64_t last = ((x + 1) * sw - 1) / tw;
        first_column_[x] = static_cast<std::int32_t>(first);
        weight_start_[x] = static_cast<std::uint32_t>(weights_.size());
        for (std::uint64_t i = first; i <= last; ++i)
            weights_.push_back(static_cast<std::uint32_t>(overlap(i, x, sw, tw)));
    }
    weight_start_[tw] = static_cast<std::uint32_t>(weights_.size());
    // A column sum is at most 255 × width; times the multiplier it stays below 2^56.
    column_multiplier_ = rounded_quotient(std::uint64_t{1} << 48, sw);
    // Eight bits fewer than the column multiplier, because the column averages already carry eight
    // fraction bits: a sum of up to 65280 × height times this stays below 2^56.
    row_multiplier_ = rounded_quotient(std::uint64_t{1} << 40, static_cast<std::uint64_t>(source.height));
    columns_.resize(tw * 3);
    sums_.assign(tw * 3, 0);
    scaled_.width = target.width;
    scaled_.height = target.height;
    scaled_.pixels.resize(picture_bytes(target.width, target.height, target_pixel_bytes));
}

// Must be kept in step with the vectors the constructor sizes: weights, the two index tables, then
// columns_ and sums_ at three channels each. The scaled picture itself is not counted.
std::uint64_t AreaDownscaler::working_bytes(std::uint64_t sw, std::uint64_t tw) {
    return (sw + tw) * sizeof(std::uint32_t) + tw * (sizeof(std::int32_t) + sizeof(std::uint32_t)) +
           tw * 3 * (sizeof(std::uint32_t) + sizeof(std::uint64_t));
}

void AreaDownscaler::add_rows(std::span<const std::uint8_t> band, std::size_t stride, std::int32_t rows) {
    // Comparing with the rows still missing avoids the overflow that adding rows to rows_added_
    // could cause. The checks all come before the first row is added, so a refused band leaves the
    // sums unchanged.
    if (rows < 0 || rows > source_.height - rows_added_) throw std::invalid_argument("more rows than the picture has");
    if (rows == 0) return;
    const std::size_t row_bytes = picture_bytes(source_.width, 1, static_cast<std::size_t>(format_));
    if (stride < row_bytes || !rows_fit(band.size(), stride, rows, row_bytes))
        throw std::invalid_argument("band shorter than its rows");
    for (std::int32_t r = 0; r < rows; ++r) add_row(band.data() + static_cast<std::size_t>(r) * stride);
}

// Averages one source row across into columns_, each value scaled by 256 so that the second
// averaging loses little to rounding. Five white pixels scaled to 2 sum to 255 × 5 = 1275 per
// target pixel, which becomes 65280, or 255 × 256. The fourth byte of a four-byte pixel is not
// read.
template <int PixelBytes>
void AreaDownscaler::sum_columns(const std::uint8_t* row) {
    const std::size_t width = first_column_.size();
    const std::uint32_t* weights = weights_.data();
    for (std::size_t x = 0; x < width; ++x) {
        const std::uint8_t* pixel = row + static_cast<std::size_t>(first_column_[x]) * PixelBytes;
        std::uint64_t blue = 0, green = 0, red = 0;
        for (std::uint32_t k = weight_start_[x]; k < weight_start_[x + 1]; ++k, pixel += PixelBytes) {
            const std::uint64_t weight = weights[k];
            if constexpr (PixelBytes == 1) {
                blue += pixel[0] * weight;
            } else {
                blue += pixel[0] * weight;
                green += pixel[1] * weight;
                red += pixel[2] * weight;
            }
        }
        // Grey is summed once and copied, so the later steps handle three channels whatever the
        // format.
        if constexpr (PixelBytes == 1) green = red = blue;
        constexpr std::uint64_t half = std::uint64_t{1} << 39;
        columns_[x * 3 + 0] = static_cast<std::uint32_t>((blue * column_multiplier_ + half) >> 40);
        columns_[x * 3 + 1] = static_cast<std::uint32_t>((green * column_multiplier_ + half) >> 40);
        columns_[x * 3 + 2] = static_cast<std::uint32_t>((red * column_multiplier_ + half) >> 40);
    }
}

void AreaDownscaler::add_row(const std::uint8_t* row) {
    switch (format_) {
        case SourcePixels::Grey8: sum_columns<1>(row); break;
        case SourcePixels::Bgr24: sum_columns<3>(row); break;
        case SourcePixels::Bgrx32: sum_columns<4>(row); break;
    }
    // Down the picture as across it: this row's share of the target row, and when the row
    // reaches into the next target row, the rest goes there.
    const auto sh = static_cast<std::uint64_t>(source_.height);
    const auto th = static_cast<std::uint64_t>(target_.height);
    const auto y = static_cast<std::uint64_t>(rows_added_);
    const auto t = static_cast<std::uint64_t>(target_row_);
    // For 5 rows scaled to 2, rows 0 and 1 give 2 each to target row 0, and row 2 gives 1, making
    // up the full 5.
    const std::uint64_t share = overlap(y, t, sh, th);
    for (std::size_t i = 0; i < columns_.size(); ++i) sums_[i] += columns_[i] * share;
    ++rows_added_;
    // Equality goes on to finish the target row: this source row then ends exactly where the
    // target row does, and the rest below is 0.
    if ((y + 1) * th < (t + 1) * sh) return;
    finish_target_row();
    // What is left of this source row starts the next target row.
    const std::uint64_t rest = th - share;
    // Assigned, not added, which also clears the finished row's sums.
    for (std::size_t i = 0; i < columns_.size(); ++i) sums_[i] = columns_[i] * rest;
}

void AreaDownscaler::finish_target_row() {
    // Bottom row first: target row t is stored as row height - 1 - t.
    std::uint8_t* out = scaled_.pixels.data() + static_cast<std::size_t>(target_.height - 1 - target_row_) *
                                                    static_cast<std::size_t>(target_.width) * target_pixel_bytes;
    constexpr std::uint64_t half = std::uint64_t{1} << 47;
    for (std::size_t x = 0; x < first_column_.size(); ++x, out += target_pixel_bytes) {
        // The shift by 48 removes the multiplier's 40 bits and the 8 fraction bits of the column
        // averages, with half added to round to nearest.
        for (std::size_t c = 0; c < 3; ++c)
            out[c] = static_cast<std::uint8_t>((sums_[x * 3 + c] * row_multiplier_ + half) >> 48);
        out[3] = 0;
    }
    ++target_row_;
}

// Moves the picture out, leaving an empty one behind.
Bgrx32Picture AreaDownscaler::take() {
    if (!complete()) throw std::logic_error("picture taken before its last row");
    taken_ = true;
    return std::exchange(scaled_, {});
}

// Needs the whole source at once and visits every covered source pixel for each target pixel. It
// rounds only once, at the end, where AreaDownscaler also rounds after averaging across. Its
// result is stored bottom row first as well.
Bgrx32Picture area_downscale_reference(std::span<const std::uint8_t> source, std::size_t stride, PictureSize size,
                                       SourcePixels format, PictureSize target) {
    if (target.width <= 0 || target.height <= 0 || target.width > size.width || target.height > size.height)
        throw std::invalid_argument("scaled size must be positive and no larger than the picture");
    const std::size_t pixel_bytes = static_cast<std::size_t>(format);
    if (!rows_fit(source.size(), stride, size.height, picture_bytes(size.width, 1, pixel_bytes)))
        throw std::invalid_argument("source shorter than its rows");
    Bgrx32Picture scaled{target.width, target.height, {}};
    scaled.pixels.resize(picture_bytes(target.width, target.height, target_pixel_bytes));
    // Target pixel (x, y) covers source [x × w / tw, (x + 1) × w / tw) across, likewise down.
    const double across = static_cast<double>(size.width) / target.width;
    const double down = static_cast<double>(size.height) / target.height;
    for (std::int32_t y = 0; y < target.height; ++y) {
        const double top = y * down, bottom = (y + 1) * down;
        for (std::int32_t x = 0; x < target.width; ++x) {
            const double left = x * across, right = (x + 1) * across;
            double sum[3] = {0, 0, 0};
            // Rounding can put bottom slightly above the picture's height, so the height is tested
            // too, to keep from reading a row that does not exist; the same holds for right and
            // the width.
            for (auto sy = static_cast<std::int32_t>(top); sy < size.height && sy < bottom; ++sy) {
                const double height = std::min<double>(sy + 1, bottom) - std::max<double>(sy, top);
                for (auto sx = static_cast<std::int32_t>(left); sx < size.width && sx < right; ++sx) {
                    const double area = height * (std::min<double>(sx + 1, right) - std::max<double>(sx, left));
                    const std::uint8_t* pixel = source.data() + static_cast<std::size_t>(sy) * stride +
                                                static_cast<std::size_t>(sx) * pixel_bytes;
                    for (std::size_t c = 0; c < 3; ++c) sum[c] += area * pixel[pixel_bytes == 1 ? 0 : c];
                }
            }
            std::uint8_t* out =
                scaled.pixels.data() + (static_cast<std::size_t>(target.height - 1 - y) * target.width + x) * 4;
            for (std::size_t c = 0; c < 3; ++c)
                out[c] = static_cast<std::uint8_t>(std::lround(sum[c] / (across * down)));
            out[3] = 0;
        }
    }
    return scaled;
}

}  // namespace batch_print
