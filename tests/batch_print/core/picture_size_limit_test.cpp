/*
 * Checks how a declared picture size becomes a verdict, given the free memory and a pixel limit. A
 * table of cases runs through one parameterised test that makes a single call and compares its
 * verdict, and a plain test checks the peak memory figure that the memory cases rest on. That
 * figure is eight bytes per pixel, so 6000 x 4000 comes to 192,000,000 bytes.
 */
#include "batch_print/core/picture_size_limit.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <ostream>
#include <string>

namespace batch_print {
namespace {

constexpr std::uint64_t gib = 1ull << 30;
// Passed as memory or as pixel limit, this takes that reason out of play, so the case turns on the
// other one.
constexpr std::uint64_t plenty = std::numeric_limits<std::uint64_t>::max();
constexpr std::uint32_t largest = std::numeric_limits<std::uint32_t>::max();

struct SizeCase {
    std::string label;
    std::uint32_t width, height;
    std::uint64_t available;
    std::uint64_t pixel_limit;
    PictureSizeVerdict verdict;
};

void PrintTo(const SizeCase& c, std::ostream* os) { *os << c.label; }

class SizeLimit : public testing::TestWithParam<SizeCase> {};

TEST_P(SizeLimit, JudgesFromTheDeclaredSizeAlone) {
    const auto& c = GetParam();
    EXPECT_EQ(judge_picture_size(c.width, c.height, c.available, c.pixel_limit), c.verdict);
}

using V = PictureSizeVerdict;
constexpr std::uint64_t limit = 200'000'000;

// Boundaries are inclusive: one pixel needs 8 bytes and fits in exactly 8. For a side, four bytes
// per pixel make 536,870,911 x 4 = 2,147,483,644, the last multiple of four within a signed 32-bit
// value.
INSTANTIATE_TEST_SUITE_P(
    Sizes, SizeLimit,
    testing::Values(SizeCase{"Camera", 6000, 4000, 4 * gib, limit, V::Fits},
                    SizeCase{"OnePixel", 1, 1, 8, limit, V::Fits},
                    SizeCase{"AtTheLimit", 20000, 10000, plenty, limit, V::Fits},
                    SizeCase{"OnePixelOverTheLimit", 200'000'001, 1, plenty, limit, V::TooManyPixels},
                    SizeCase{"HeaderOfTheHostileFile", 65000, 65000, plenty, limit, V::TooManyPixels},
                    SizeCase{"LargestHeaderAJpegCanHold", 65535, 65535, plenty, limit, V::TooManyPixels},
                    // One long row: few pixels, but a row longer than signed 32-bit byte offsets reach.
                    SizeCase{"SideTooLongForRows", 600'000'000, 1, plenty, plenty, V::TooManyPixels},
                    SizeCase{"LongestSide", 536'870'911, 1, plenty, plenty, V::Fits},
                    SizeCase{"LargestSides", largest, largest, plenty, plenty, V::TooManyPixels},
                    SizeCase{"NoWidth", 0, 100, plenty, limit, V::NoArea},
                    SizeCase{"NoHeight", 100, 0, plenty, limit, V::NoArea},
                    // 200 megapixels need 1.6 GB at the peak.
                    SizeCase{"LimitWithoutTheMemory", 20000, 10000, 1'599'999'999, limit, V::TooLittleMemory},
                    SizeCase{"LimitWithJustTheMemory", 20000, 10000, 1'600'000'000, limit, V::Fits},
                    SizeCase{"NoMemoryLeft", 6000, 4000, 0, limit, V::TooLittleMemory}),
    [](const testing::TestParamInfo<SizeCase>& param_info) { return param_info.param.label; });

// The largest sides give almost 2^64 pixels, so eight bytes each overflow 64 bits and the result
// is empty instead of a wrapped, small number. A zero side is no overflow: the peak is simply 0.
TEST(SizeLimit, PeakIsTwoWholePictureBuffersAndOverflowGivesNothing) {
    EXPECT_EQ(print_peak_bytes(6000, 4000), std::uint64_t{192'000'000});
    EXPECT_EQ(print_peak_bytes(65000, 65000), std::uint64_t{33'800'000'000});
    EXPECT_EQ(print_peak_bytes(largest, largest), std::nullopt);
    EXPECT_EQ(print_peak_bytes(0, largest), std::uint64_t{0});
}

}  // namespace
}  // namespace batch_print
