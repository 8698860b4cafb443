/*
 * Checks two steps of placing a window: laying given values over its current bounds, and bringing
 * bounds that no monitor shows back onto one. Bounds that show on a work area, even in part, stay
 * as they are. Others go to the nearest area, moved only as far as needed and made smaller only
 * when they do not fit.
 */
#include "batch_print/ui/core/window_bounds.h"

#include <gtest/gtest.h>

#include <ostream>

#include <climits>
#include <vector>

namespace {

using batch_print::WindowBounds;
using batch_print::WorkArea;

TEST(handed_over_bounds, EachGivenValueReplacesTheCurrentOne) {
    // The arguments go left, top, width, height, and `{}` leaves that value as it was.
    const WindowBounds current{.left = 10, .top = 20, .width = 300, .height = 200};
    EXPECT_EQ(batch_print::handed_over_bounds(current, 5, {}, {}, 400),
              (WindowBounds{.left = 5, .top = 20, .width = 300, .height = 400}));
    EXPECT_EQ(batch_print::handed_over_bounds(current, {}, {}, {}, {}), current);
}

// Two monitors side by side; the left one's task bar takes 40 pixels at the bottom.
const std::vector<WorkArea> kTwoMonitors = {{.left = 0, .top = 0, .right = 1920, .bottom = 1040},
                                            {.left = 1920, .top = 0, .right = 3200, .bottom = 1024}};

struct BoundsCase {
    const char* name;
    WindowBounds handed_over;
    WindowBounds placed;
};

void PrintTo(const BoundsCase& c, std::ostream* os) { *os << c.name; }

class OntoAMonitor : public testing::TestWithParam<BoundsCase> {};

TEST_P(OntoAMonitor, KeepsVisibleBoundsAndMovesLostOnes) {
    // A strip is enough to count as visible: partly_off_the_left_edge shows 100 pixels, from -600
    // + 700, and is left alone.
    EXPECT_EQ(batch_print::onto_a_monitor(GetParam().handed_over, kTwoMonitors), GetParam().placed);
}

// A lost window is pushed back until its edge meets the area's: from 100000, 100000 its left
// becomes 3200 - 700 = 2500 and its top 1024 - 500 = 524. Each direction is handled by itself, so
// far_left keeps its top of 300. A size over the area's is cut to it, 3200 - 1920 = 1280 wide. An
// area's right and bottom lie just outside it: a top of 1040 is already below the left area and
// becomes 1040 - 500 = 540. In largest_numbers, left plus width does not fit an int.
INSTANTIATE_TEST_SUITE_P(Cases, OntoAMonitor,
                         testing::Values(BoundsCase{"inside",
                                                    {.left = 100, .top = 50, .width = 700, .height = 500},
                                                    {.left = 100, .top = 50, .width = 700, .height = 500}},
                                         BoundsCase{"partly_off_the_left_edge",
                                                    {.left = -600, .top = 50, .width = 700, .height = 500},
                                                    {.left = -600, .top = 50, .width = 700, .height = 500}},
                                         BoundsCase{"across_both_monitors",
                                                    {.left = 1800, .top = 10, .width = 700, .height = 500},
                                                    {.left = 1800, .top = 10, .width = 700, .height = 500}},
                                         BoundsCase{"far_right_and_down",
                                                    {.left = 100000, .top = 100000, .width = 700, .height = 500},
                                                    {.left = 2500, .top = 524, .width = 700, .height = 500}},
                                         BoundsCase{"far_left",
                                                    {.left = -100000, .top = 300, .width = 700, .height = 500},
                                                    {.left = 0, .top = 300, .width = 700, .height = 500}},
                                         BoundsCase{"above",
                                                    {.left = 2000, .top = -5000, .width = 700, .height = 500},
                                                    {.left = 2000, .top = 0, .width = 700, .height = 500}},
                                         BoundsCase{"larger_than_the_nearest_area",
                                                    {.left = 5000, .top = 0, .width = 3000, .height = 2000},
                                                    {.left = 1920, .top = 0, .width = 1280, .height = 1024}},
                                         BoundsCase{
                                             "largest_numbers",
                                             {.left = INT_MAX, .top = INT_MAX, .width = INT_MAX, .height = INT_MAX},
                                             {.left = 1920, .top = 0, .width = 1280, .height = 1024}},
                                         BoundsCase{"just_below_the_left_work_area",
                                                    {.left = 10, .top = 1040, .width = 700, .height = 500},
                                                    {.left = 10, .top = 540, .width = 700, .height = 500}}),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(onto_a_monitor, WithoutWorkAreasNothingMoves) {
    // With no area to go to, even bounds this far out come back unchanged.
    const WindowBounds lost{.left = 100000, .top = 100000, .width = 10, .height = 10};
    EXPECT_EQ(batch_print::onto_a_monitor(lost, {}), lost);
}

}  // namespace
