#include "batch_print/picture/core/area_downscale.h"

#include "batch_print/picture/core/checked_size.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <limits>
#include <optional>
#include <ostream>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace batch_print {
namespace {

// A source picture: rows top first, `stride` bytes apart (a little more than the pixels need,
// as a decoder's rows may be).
struct Source {
    PictureSize size;
    SourcePixels format;
    std::size_t stride;
    std::vector<std::uint8_t> bytes;
};

Source make_source(PictureSize size, SourcePixels format, auto value_at) {
    const std::size_t pixel_bytes = static_cast<std::size_t>(format);
    Source source{size, format, size.width * pixel_bytes + 3, {}};
    source.bytes.assign(source.stride * size.height, 0xEE);
    for (int y = 0; y < size.height; ++y)
        for (int x = 0; x < size.width; ++x)
            for (std::size_t c = 0; c < pixel_bytes; ++c)
                source.bytes[y * source.stride + x * pixel_bytes + c] = value_at(x, y, static_cast<int>(c));
    return source;
}

Bgrx32Picture scale(const Source& source, PictureSize target, int band_rows) {
    AreaDownscaler scaler(source.size, target, source.format);
    for (int y = 0; y < source.size.height; y += band_rows) {
        const int rows = std::min(band_rows, source.size.height - y);
        scaler.add_rows(std::span(source.bytes).subspan(y * source.stride), source.stride, rows);
    }
    return scaler.take();
}

// Channel c of target pixel (x, y), y counted from the top.
int at(const Bgrx32Picture& picture, int x, int y, int c) {
    return picture.pixels[(static_cast<std::size_t>(picture.height - 1 - y) * picture.width + x) * 4 + c];
}

struct ExactCase {
    std::string label;
    PictureSize source, target;
    SourcePixels format;
    std::vector<std::uint8_t> pixels;  // tightly packed, top row first
    std::vector<std::uint8_t> blue;    // expected first channel of each target pixel, top row first
};

void PrintTo(const ExactCase& c, std::ostream* os) { *os << c.label; }

class AreaDownscaleExact : public testing::TestWithParam<ExactCase> {};

TEST_P(AreaDownscaleExact, AveragesTheCoveredArea) {
    const auto& c = GetParam();
    const std::size_t pixel_bytes = static_cast<std::size_t>(c.format);
    const Source source{c.source, c.format, c.source.width * pixel_bytes, c.pixels};
    const Bgrx32Picture scaled = scale(source, c.target, 1);
    ASSERT_EQ(scaled.width, c.target.width);
    ASSERT_EQ(scaled.height, c.target.height);
    for (int y = 0; y < c.target.height; ++y)
        for (int x = 0; x < c.target.width; ++x)
            EXPECT_EQ(at(scaled, x, y, 0), c.blue[y * c.target.width + x]) << "pixel " << x << ", " << y;
}

using P = SourcePixels;

INSTANTIATE_TEST_SUITE_P(
    Cases, AreaDownscaleExact,
    testing::Values(
        ExactCase{"FourIntoOne", {2, 2}, {1, 1}, P::Grey8, {10, 20, 30, 41}, {25}},
        // Three into two: the middle pixel is shared half and half: (0 + 45) / 1.5,
        // (45 + 180) / 1.5.
        ExactCase{"ThreeIntoTwoAcross", {3, 1}, {2, 1}, P::Grey8, {0, 90, 180}, {30, 150}},
        ExactCase{"ThreeIntoTwoDown", {1, 3}, {1, 2}, P::Grey8, {0, 90, 180}, {30, 150}},
        ExactCase{
            "SameSizeKeepsEveryPixel", {2, 2}, {2, 2}, P::Bgr24, {1, 0, 0, 2, 0, 0, 3, 0, 0, 4, 0, 0}, {1, 2, 3, 4}},
        ExactCase{"WholeRowIntoOne",
                  {5, 1},
                  {1, 1},
                  P::Bgrx32,
                  {0, 0, 0, 0, 255, 0, 0, 0, 0, 0, 0, 0, 255, 0, 0, 0, 0, 0, 0, 0},
                  {102}},
        // Hard edges stay where they fall: the left half dark, the right light.
        ExactCase{"EdgeOnABoundary", {4, 1}, {2, 1}, P::Grey8, {0, 0, 200, 200}, {0, 200}}),
    [](const testing::TestParamInfo<ExactCase>& param_info) { return param_info.param.label; });

struct SizeCase {
    std::string label;
    PictureSize source, target;
    SourcePixels format;
};

void PrintTo(const SizeCase& c, std::ostream* os) { *os << c.label; }

class AreaDownscaleSizes : public testing::TestWithParam<SizeCase> {};

TEST_P(AreaDownscaleSizes, StaysWithinOneStepOfThePlainAverageInAnyBands) {
    const auto& c = GetParam();
    std::mt19937 random(7);
    const Source source = make_source(c.source, c.format, [&](int, int, int) { return random() & 0xFF; });
    const Bgrx32Picture reference = area_downscale_reference(source.bytes, source.stride, c.source, c.format, c.target);
    const Bgrx32Picture whole = scale(source, c.target, c.source.height);
    ASSERT_EQ(whole.pixels.size(), reference.pixels.size());
    for (std::size_t i = 0; i < whole.pixels.size(); ++i)
        ASSERT_LE(std::abs(whole.pixels[i] - reference.pixels[i]), 1) << "byte " << i;
    // Bands of any height give the same picture as the whole source at once.
    for (int band : {1, 3, 16}) EXPECT_EQ(scale(source, c.target, band).pixels, whole.pixels) << band << " rows";
}

TEST_P(AreaDownscaleSizes, KeepsAnEvenColourExactly) {
    const auto& c = GetParam();
    const Source source = make_source(c.source, c.format, [](int, int, int channel) { return 37 + 90 * channel; });
    const Bgrx32Picture scaled = scale(source, c.target, 5);
    const bool grey = c.format == P::Grey8;
    for (int y = 0; y < c.target.height; ++y)
        for (int x = 0; x < c.target.width; ++x) {
            ASSERT_EQ(at(scaled, x, y, 0), 37);
            ASSERT_EQ(at(scaled, x, y, 1), grey ? 37 : 127);
            ASSERT_EQ(at(scaled, x, y, 2), grey ? 37 : 217);
            ASSERT_EQ(at(scaled, x, y, 3), 0);
        }
}

INSTANTIATE_TEST_SUITE_P(Sizes, AreaDownscaleSizes,
                         testing::Values(SizeCase{"PhotoToPage", {120, 80}, {70, 46}, P::Bgrx32},
                                         SizeCase{"JustOneSmaller", {64, 48}, {63, 48}, P::Bgr24},
                                         SizeCase{"PrimeSides", {97, 61}, {13, 7}, P::Bgr24},
                                         SizeCase{"ToOnePixel", {31, 17}, {1, 1}, P::Grey8},
                                         SizeCase{"OneLongRow", {500, 1}, {7, 1}, P::Bgrx32},
                                         SizeCase{"GreyPhoto", {90, 60}, {41, 27}, P::Grey8}),
                         [](const testing::TestParamInfo<SizeCase>& param_info) { return param_info.param.label; });

TEST(AreaDownscale, RowsTopFirstComeOutBottomRowFirst) {
    // Top half white, bottom half black: the first stored row is the bottom one.
    const Source source = make_source({4, 4}, P::Grey8, [](int, int y, int) { return y < 2 ? 255 : 0; });
    const Bgrx32Picture scaled = scale(source, {2, 2}, 4);
    EXPECT_EQ(scaled.pixels[0], 0);
    EXPECT_EQ(scaled.pixels[scaled.pixels.size() - 4], 255);
}

TEST(AreaDownscale, RefusesSizesAndBandsThatDoNotFit) {
    EXPECT_THROW(AreaDownscaler({10, 10}, {11, 5}, P::Bgr24), std::invalid_argument);
    EXPECT_THROW(AreaDownscaler({10, 10}, {5, 0}, P::Bgr24), std::invalid_argument);
    EXPECT_THROW(AreaDownscaler({10, 10}, {-1, 5}, P::Bgr24), std::invalid_argument);

    AreaDownscaler scaler({10, 4}, {5, 2}, P::Bgr24);
    std::vector<std::uint8_t> band(30 * 4);
    EXPECT_THROW(scaler.add_rows(band, 29, 1), std::invalid_argument);                       // stride short of a row
    EXPECT_THROW(scaler.add_rows(std::span(band).first(89), 30, 3), std::invalid_argument);  // band cut short
    EXPECT_THROW(scaler.add_rows(band, 30, 5), std::invalid_argument);                       // past the last row
    scaler.add_rows(band, 30, 3);
    EXPECT_THROW(scaler.take(), std::logic_error);
    EXPECT_THROW(scaler.add_rows(band, 30, 2), std::invalid_argument);
    scaler.add_rows(band, 30, 1);
    EXPECT_TRUE(scaler.complete());
    EXPECT_EQ(scaler.take().pixels.size(), std::size_t{5 * 2 * 4});
    EXPECT_FALSE(scaler.complete()) << "taken once";
    EXPECT_THROW(scaler.take(), std::logic_error);
}

// A stride so large that the end of the last row wraps around past zero would pass a plain
// product as a short band: the scaler and the reference refuse it on either build.
TEST(AreaDownscale, RefusesAStrideWhoseRowsWouldWrapAroundTheAddressSpace) {
    const std::size_t wrapping_stride = std::numeric_limits<std::size_t>::max() / 2 + 1;  // × 2 wraps to 0
    std::vector<std::uint8_t> band(30 * 3);
    AreaDownscaler scaler({10, 4}, {5, 2}, P::Bgr24);
    EXPECT_THROW(scaler.add_rows(band, wrapping_stride, 3), std::invalid_argument);
    EXPECT_THROW(area_downscale_reference(band, wrapping_stride, {10, 3}, P::Bgr24, {5, 2}), std::invalid_argument);
}

struct ByteCountCase {
    std::uint64_t count, each, plus;
    std::optional<std::uint64_t> in_32_bits, in_64_bits;
};

void PrintTo(const ByteCountCase& c, std::ostream* out) { *out << c.count << " x " << c.each << " + " << c.plus; }

class CheckedSize : public testing::TestWithParam<ByteCountCase> {};

TEST_P(CheckedSize, IsTheProductAndSumOrNothingWhenItDoesNotFit) {
    const ByteCountCase& c = GetParam();
    const auto narrow = checked_size<std::uint32_t>(c.count, c.each, c.plus);
    EXPECT_EQ(narrow ? std::optional<std::uint64_t>(*narrow) : std::nullopt, c.in_32_bits);
    EXPECT_EQ(checked_size<std::uint64_t>(c.count, c.each, c.plus), c.in_64_bits);
}

constexpr std::uint64_t k4G = std::uint64_t{1} << 32;

// The scaled picture's bytes (width × 4 × height) and a band's end (stride × (rows - 1) + row).
INSTANTIATE_TEST_SUITE_P(
    Sizes, CheckedSize,
    testing::Values(ByteCountCase{5, 8, 0, 40, 40},                                // a small picture
                    ByteCountCase{65535 * 4, 16384, 0, 4294901760u, 4294901760u},  // just under 4 GiB
                    ByteCountCase{65536 * 4, 16384, 0, std::nullopt, k4G},         // 4 GiB: wraps to 0 in 32 bits
                    ByteCountCase{4294967295u, 1, 1, std::nullopt, k4G},           // the sum wraps
                    ByteCountCase{k4G / 2, 2, 30, std::nullopt, k4G + 30},         // a stride that wraps in 32 bits
                    ByteCountCase{std::uint64_t{1} << 63, 2, 0, std::nullopt, std::nullopt},  // wraps in 64 bits
                    ByteCountCase{0x7fffffff * std::uint64_t{4}, 0x7fffffff, 0, std::nullopt,
                                  0x7fffffff * std::uint64_t{4} * 0x7fffffff}));  // the largest picture sides

}  // namespace
}  // namespace batch_print
