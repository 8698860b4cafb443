/*
 * Checks the two judgements that keep oversized pictures from being printed, and the memory
 * estimate behind the second. judge_declared_size needs only the width and height from a file's
 * header, while judge_held_size looks at what would be in memory after any scaling and turning.
 * Both answer with a verdict, and limits are inclusive: a value exactly at the limit still fits.
 */
#include "batch_print/picture/core/picture_size_limit.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <ostream>
#include <string>

namespace batch_print {
namespace {

constexpr std::uint64_t plenty = std::numeric_limits<std::uint64_t>::max();
constexpr std::uint32_t largest = std::numeric_limits<std::uint32_t>::max();
constexpr std::uint64_t limit = 200'000'000;
constexpr std::uint64_t limit_32_bit = 50'000'000;

using V = PictureSizeVerdict;

struct DeclaredCase {
    std::string label;
    std::uint32_t width, height;
    std::uint64_t pixel_limit;
    PictureSizeVerdict verdict;
};

void PrintTo(const DeclaredCase& c, std::ostream* os) { *os << c.label; }

class DeclaredSize : public testing::TestWithParam<DeclaredCase> {};

TEST_P(DeclaredSize, IsJudgedFromTheHeaderAlone) {
    const auto& c = GetParam();
    EXPECT_EQ(judge_declared_size(c.width, c.height, c.pixel_limit), c.verdict);
}

// The plenty cases switch off the pixel limit to test the side limit alone. At 4 bytes a pixel, a
// side of 536,870,911 makes a row of 2,147,483,644 bytes, just within a signed 32-bit offset; one
// pixel more would reach 2^31. The product of the two largest sides still fits in 64 bits, so only
// their length rules them out.
INSTANTIATE_TEST_SUITE_P(
    Sizes, DeclaredSize,
    testing::Values(DeclaredCase{"Camera", 6000, 4000, limit, V::Fits}, DeclaredCase{"OnePixel", 1, 1, limit, V::Fits},
                    DeclaredCase{"AtTheLimit", 20000, 10000, limit, V::Fits},
                    DeclaredCase{"OnePixelOverTheLimit", 200'000'001, 1, limit, V::TooManyPixels},
                    DeclaredCase{"HeaderOfTheHostileFile", 65000, 65000, limit, V::TooManyPixels},
                    DeclaredCase{"LargestHeaderAJpegCanHold", 65535, 65535, limit, V::TooManyPixels},
                    // One long row: few pixels, but a row longer than signed 32-bit byte offsets
                    // reach.
                    DeclaredCase{"SideTooLongForRows", 600'000'000, 1, plenty, V::TooManyPixels},
                    DeclaredCase{"LongestSide", 536'870'911, 1, plenty, V::Fits},
                    DeclaredCase{"LargestSides", largest, largest, plenty, V::TooManyPixels},
                    DeclaredCase{"NoWidth", 0, 100, limit, V::NoArea},
                    DeclaredCase{"NoHeight", 100, 0, limit, V::NoArea}),
    [](const testing::TestParamInfo<DeclaredCase>& param_info) { return param_info.param.label; });

// A 6000 by 4000 photo on A4 at 300 dpi: scaled to 3507 by 2338 and turned, from bands of 16
// rows; or as decoded, turned or not.
const HeldPicture photo_scaled_turned{3507, 2338, true, true, 6000, 16};
// The fields are the held width and height, whether it is turned, whether it is scaled, then the
// decoded width and the rows in a band. The last two are 0 for a picture that is not scaled.
const HeldPicture photo_scaled{3507, 2338, false, true, 6000, 16};
const HeldPicture photo_turned{6000, 4000, true, false, 0, 0};
const HeldPicture photo{6000, 4000, false, false, 0, 0};
// 200 megapixels scaled to A4 at 600 dpi (4960 by 7015 dots, 34.8 megapixels).
const HeldPicture huge_scaled{4960, 7015, false, true, 16320, 16};

// The held picture takes 4 bytes a pixel and the turned copy 3, with rows padded to a multiple of
// 4. Only the larger extra counts, not the sum: for photo_scaled_turned the copy's 24,605,112
// bytes outweigh the band, giving a peak of 57,402,576.
TEST(HeldSize, PeakIsTheHeldPictureAndTheLargerOfItsTurnedCopyAndTheBand) {
    // 3507 × 2338 × 4, and the turned rows of 2338 × 3 bytes padded to 7016.
    EXPECT_EQ(print_peak_bytes(photo_scaled_turned), std::uint64_t{32'797'464 + 7016 * 3507});
    // The band of 6000 × 4 × 16 bytes and the scaler's weights and sums.
    EXPECT_EQ(print_peak_bytes(photo_scaled),
              std::uint64_t{32'797'464 + 384'000 + (6000 + 3507) * 4 + 3507 * 8 + 3507 * 3 * 12});
    // A turned row is 4000 × 3 = 12,000 bytes, already a multiple of 4, and there are 6000 of
    // them.
    EXPECT_EQ(print_peak_bytes(photo_turned), std::uint64_t{96'000'000 + 72'000'000});
    EXPECT_EQ(print_peak_bytes(photo), std::uint64_t{96'000'000});
    // Four bytes for each of these pixels overflows 64 bits, so there is no answer instead of a
    // small wrapped one that would seem to fit.
    EXPECT_EQ(print_peak_bytes({largest, largest, true, false, 0, 0}), std::nullopt);
    EXPECT_EQ(print_peak_bytes({0, largest, false, false, 0, 0}), std::uint64_t{0});
}

struct HeldCase {
    std::string label;
    HeldPicture held;
    std::uint64_t available;
    std::uint64_t pixel_limit;
    PictureSizeVerdict verdict;
};

void PrintTo(const HeldCase& c, std::ostream* os) { *os << c.label; }

class HeldSize : public testing::TestWithParam<HeldCase> {};

TEST_P(HeldSize, IsJudgedOnWhatPrintingHolds) {
    const auto& c = GetParam();
    EXPECT_EQ(judge_held_size(c.held, c.available, c.pixel_limit), c.verdict);
}

// The pixel limit applies to the held size: huge_scaled holds 34.8 million pixels and passes the
// limit of 50 million, though its source had 200 million. DecodedRowsTooLong holds only 100 by
// 100, but its decoded rows of 2.4 billion bytes still rule it out. The two PhotoAsDecoded cases
// lie one byte apart, on either side of the estimated peak.
INSTANTIATE_TEST_SUITE_P(
    Sizes, HeldSize,
    testing::Values(
        HeldCase{"ScaledPhoto", photo_scaled_turned, 64 << 20, limit, V::Fits},
        // The same photo held as decoded needs 168 MB.
        HeldCase{"PhotoAsDecodedWithoutTheMemory", photo_turned, 167'999'999, limit, V::TooLittleMemory},
        HeldCase{"PhotoAsDecodedWithJustTheMemory", photo_turned, 168'000'000, limit, V::Fits},
        // A 32-bit build prints 200 megapixels scaled down, but holds no more than 50 unscaled.
        HeldCase{"HugePictureScaledIn32Bits", huge_scaled, plenty, limit_32_bit, V::Fits},
        HeldCase{
            "UnscaledOverThe32BitLimit", {10000, 5001, false, false, 0, 0}, plenty, limit_32_bit, V::TooManyPixels},
        HeldCase{"AtThe32BitLimit", {10000, 5000, false, false, 0, 0}, plenty, limit_32_bit, V::Fits},
        HeldCase{"DecodedRowsTooLong", {100, 100, false, true, 600'000'000, 1}, plenty, limit, V::TooManyPixels},
        HeldCase{"NoArea", {0, 100, false, false, 0, 0}, plenty, limit, V::NoArea},
        HeldCase{"NoMemoryLeft", photo_scaled, 0, limit, V::TooLittleMemory}),
    [](const testing::TestParamInfo<HeldCase>& param_info) { return param_info.param.label; });

}  // namespace
}  // namespace batch_print
