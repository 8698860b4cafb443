/*
 * Checks the arithmetic that turns a page in millimetres into printer dots and then places a
 * picture on it. page_size gives the dots, needs_turn compares the shapes of picture and page, and
 * fit returns the centred rectangle. fit expects the sides as they will be drawn, so a caller
 * swaps them first when a turn is needed. Fractions of a dot are dropped throughout, and sizes
 * without area are refused with std::range_error.
 */
#include "batch_print/core/page_geometry.h"

#include <gtest/gtest.h>

#include <ostream>

#include <stdexcept>

namespace batch_print {
namespace {

struct PageCase {
    std::int32_t width_mm, height_mm, dpi_x, dpi_y;
    PageDots expected;
};

void PrintTo(const PageCase& c, std::ostream* os) {
    *os << c.width_mm << " x " << c.height_mm << " mm at " << c.dpi_x << " x " << c.dpi_y << " dpi";
}

class PageSize : public testing::TestWithParam<PageCase> {};

// An inch is 25.4 mm, so 210 mm at 600 dpi is 4960.6 dots and gives 4960. Rounding up instead
// would make the page larger than the paper.
TEST_P(PageSize, TruncatesMillimetresToDots) {
    const auto& c = GetParam();
    const PageDots dots = PageGeometry::page_size(c.width_mm, c.height_mm, c.dpi_x, c.dpi_y);
    EXPECT_EQ(dots.width, c.expected.width);
    EXPECT_EQ(dots.height, c.expected.height);
}

// The 600 by 1200 row catches swapped resolutions: 148 mm across gives 3496 and 210 mm down gives
// 9921.
INSTANTIATE_TEST_SUITE_P(Pages, PageSize,
                         testing::Values(PageCase{210, 297, 600, 600, {4960, 7015}},
                                         PageCase{210, 297, 300, 300, {2480, 3507}},
                                         PageCase{297, 210, 600, 600, {7015, 4960}},
                                         PageCase{148, 210, 600, 1200, {3496, 9921}},
                                         // 127 mm is five inches
                                         PageCase{127, 127, 10, 10, {50, 50}}));

// Zero, negative and overflowing sizes share one exception type. The last page would be about 189
// thousand million dots wide, beyond a signed 32-bit value.
TEST(PageSize, RefusesPagesWithoutDots) {
    EXPECT_THROW(PageGeometry::page_size(0, 297, 600, 600), std::range_error);
    EXPECT_THROW(PageGeometry::page_size(210, -297, 600, 600), std::range_error);
    EXPECT_THROW(PageGeometry::page_size(210, 297, 0, 600), std::range_error);
    EXPECT_THROW(PageGeometry::page_size(2000000000, 297, 2400, 600), std::range_error);
}

struct FitCase {
    PictureSize picture;
    PageDots page;
    bool turned;
    TargetRect expected;  // of the picture as drawn, after any turn
};

void PrintTo(const FitCase& c, std::ostream* os) {
    *os << c.picture.width << " x " << c.picture.height << " onto " << c.page.width << " x " << c.page.height
        << (c.turned ? ", turned" : "");
}

class Fit : public testing::TestWithParam<FitCase> {};

TEST_P(Fit, TurnsLandscapeForPortraitAndCentres) {
    const auto& c = GetParam();
    EXPECT_EQ(PageGeometry::needs_turn(c.picture, c.page), c.turned);
    // fit does not turn anything itself, so the test swaps the sides as a caller has to.
    const PictureSize drawn = c.turned ? PictureSize{c.picture.height, c.picture.width} : c.picture;
    EXPECT_EQ(PageGeometry::fit(drawn, c.page), c.expected);
}

// In the first row 3000 by 2000 is turned to 2000 by 3000 and fills the height of 7015. The width
// is 7015 × 2000 / 3000 = 4676, and (4960 − 4676) / 2 leaves 142 on the left. In the last row a
// square page causes no turn.
INSTANTIATE_TEST_SUITE_P(Pictures, Fit,
                         testing::Values(FitCase{{3000, 2000}, {4960, 7015}, true, {142, 0, 142 + 4676, 7015}},
                                         FitCase{{1000, 1000}, {4960, 7015}, false, {0, 1027, 4960, 1027 + 4960}},
                                         FitCase{{2000, 1000}, {7015, 4960}, false, {0, 726, 7015, 726 + 3507}},
                                         FitCase{{1000, 2000}, {4960, 7015}, false, {726, 0, 726 + 3507, 7015}},
                                         FitCase{{6000, 4000}, {2480, 3507}, true, {71, 0, 71 + 2338, 3507}},
                                         FitCase{{2000, 1000}, {3000, 3000}, false, {0, 750, 3000, 2250}}));

// Either an empty picture or an empty page is enough to be refused; without that the ratio of the
// sides would divide by zero.
TEST(Fit, RefusesEmptyPictures) {
    EXPECT_THROW(PageGeometry::fit({0, 100}, {4960, 7015}), std::range_error);
    EXPECT_THROW(PageGeometry::fit({100, 100}, {0, 7015}), std::range_error);
}

}  // namespace
}  // namespace batch_print
