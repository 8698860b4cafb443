#include "batch_print/picture/core/jpeg_scaled_sizes.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace batch_print {
namespace {

struct ScaledCase {
    std::string label;
    PictureSize picture, target;
    std::vector<PictureSize> sizes;
};

void PrintTo(const ScaledCase& c, std::ostream* os) { *os << c.label; }

class JpegScaledSizes : public testing::TestWithParam<ScaledCase> {};

TEST_P(JpegScaledSizes, AreTheReducedSizesAtOrAboveTheTargetSmallestFirst) {
    const auto& c = GetParam();
    EXPECT_EQ(jpeg_scaled_sizes_at_least(c.picture, c.target), c.sizes);
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, JpegScaledSizes,
    testing::Values(
        // 24 megapixels to A4 at 300 dpi: even the half is smaller, so it is decoded whole.
        ScaledCase{"PhotoToA4At300Dpi", {6000, 4000}, {3507, 2338}, {}},
        // 200 megapixels to A4 at 300 dpi: a quarter (4080 by 3060) is the smallest above it.
        ScaledCase{"HugePhotoToA4At300Dpi", {16320, 12240}, {3507, 2338}, {{4080, 3060}, {8160, 6120}}},
        ScaledCase{"EighthJustLargeEnough", {800, 800}, {100, 100}, {{100, 100}, {200, 200}, {400, 400}}},
        ScaledCase{"EighthOnePixelShort", {800, 800}, {101, 100}, {{200, 200}, {400, 400}}},
        ScaledCase{"OddSidesRoundUp", {801, 799}, {101, 100}, {{101, 100}, {201, 200}, {401, 400}}},
        ScaledCase{"EmptyPicture", {0, 0}, {1, 1}, {}}),
    [](const testing::TestParamInfo<ScaledCase>& param_info) { return param_info.param.label; });

}  // namespace
}  // namespace batch_print
