/*
 * Checks the full placement of a picture: the turn its orientation mark asks for, the extra turn
 * the page may need, and the target rectangle in dots. place_picture combines both turns into one
 * PictureTurn, so the picture is turned once. The rows compare that turn, the sides after it and
 * the rectangle. The page it reports must agree with PageGeometry::page_size for the same paper
 * and resolution.
 */
#include "batch_print/core/picture_placement.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>

namespace batch_print {
namespace {

struct PlacementCase {
    std::string label;
    PictureSize decoded;
    // No value and mark 1 must give the same result, as the landscape rows with and without it
    // show.
    std::optional<int> mark;
    PageSizeMm page;
    PrinterDpi dpi;
    // Holds the number of quarter turns and whether the picture is mirrored.
    PictureTurn turn;
    // The sides after the turn: an odd number of quarters swaps the decoded sides, an even number
    // keeps them. Mirroring does not change them.
    PictureSize drawn;
    TargetRect target;
};

void PrintTo(const PlacementCase& c, std::ostream* os) { *os << c.label; }

class Placement : public testing::TestWithParam<PlacementCase> {};

// The four results are checked separately, so a failure tells whether the turn, the sides, the
// rectangle or the page is wrong.
TEST_P(Placement, TurnsUprightThenForThePageAndCentres) {
    const auto& c = GetParam();
    const PicturePlacement placement = place_picture(c.decoded, c.mark, c.page, c.dpi);
    EXPECT_EQ(placement.turn, c.turn);
    EXPECT_EQ(placement.drawn, c.drawn);
    EXPECT_EQ(placement.target, c.target);
    // Worked out through PageGeometry instead of being written into each row, which ties the
    // placement to the same dots as the page tests.
    EXPECT_EQ(placement.page, PageGeometry::page_size(c.page.width, c.page.height, c.dpi.across, c.dpi.down));
}

constexpr PageSizeMm a4{210, 297};
constexpr PageSizeMm a4_landscape{297, 210};
constexpr PrinterDpi dpi600{600, 600};
// The turns without a mirror have names; the mirrored ones are spelled out in their rows so that
// the flag stands out.
constexpr PictureTurn none{0, false};
constexpr PictureTurn quarter{1, false};
constexpr PictureTurn half{2, false};
constexpr PictureTurn three_quarters{3, false};

// Quarter turns add up. Mark 6 gives one, which makes 2000 by 3000 landscape, and the portrait
// page adds another, hence half. Mark 3 gives two and the page a third, hence three_quarters. On
// the landscape page mark 6 needs no second turn and stays at quarter. The decision for the page
// must therefore use the upright sides, not the decoded ones. In the row with unequal resolutions
// 200 mm gives 2362 dots across but 4724 down, so the square paper counts as portrait. The
// one-pixel picture is enlarged to the page width.
INSTANTIATE_TEST_SUITE_P(
    Pictures, Placement,
    testing::Values(
        // Without a mark, exactly the landscape rule.
        PlacementCase{"LandscapeOnPortraitTurned",
                      {3000, 2000},
                      std::nullopt,
                      a4,
                      dpi600,
                      quarter,
                      {2000, 3000},
                      {142, 0, 142 + 4676, 7015}},
        PlacementCase{"SquareNotTurned",
                      {1000, 1000},
                      std::nullopt,
                      a4,
                      dpi600,
                      none,
                      {1000, 1000},
                      {0, 1027, 4960, 1027 + 4960}},
        PlacementCase{"LandscapeOnLandscapePage",
                      {2000, 1000},
                      std::nullopt,
                      a4_landscape,
                      dpi600,
                      none,
                      {2000, 1000},
                      {0, 726, 7015, 726 + 3507}},
        PlacementCase{
            "PortraitAsIs", {1000, 2000}, std::nullopt, a4, dpi600, none, {1000, 2000}, {726, 0, 726 + 3507, 7015}},
        PlacementCase{"Mark1IsNoMark", {3000, 2000}, 1, a4, dpi600, quarter, {2000, 3000}, {142, 0, 142 + 4676, 7015}},
        // Stored on its side: upright it is landscape, then turned for the page; both in one.
        PlacementCase{
            "Mark6ThenLandscapeRule", {2000, 3000}, 6, a4, dpi600, half, {2000, 3000}, {142, 0, 142 + 4676, 7015}},
        // Upright it is portrait: only the mark's turn.
        PlacementCase{"Mark8UprightPortrait",
                      {3000, 2000},
                      8,
                      a4,
                      dpi600,
                      three_quarters,
                      {2000, 3000},
                      {142, 0, 142 + 4676, 7015}},
        PlacementCase{"Mark6OnLandscapePage",
                      {2000, 3000},
                      6,
                      a4_landscape,
                      dpi600,
                      quarter,
                      {3000, 2000},
                      {0, 142, 7015, 142 + 4676}},
        // Upside down and landscape: half a turn upright, then the quarter for the page.
        PlacementCase{"Mark3ThenLandscapeRule",
                      {3000, 2000},
                      3,
                      a4,
                      dpi600,
                      three_quarters,
                      {2000, 3000},
                      {142, 0, 142 + 4676, 7015}},
        // Mirrored marks keep their mirror through the composed turn.
        PlacementCase{"Mark2Landscape",
                      {3000, 2000},
                      2,
                      a4,
                      dpi600,
                      PictureTurn{1, true},
                      {2000, 3000},
                      {142, 0, 142 + 4676, 7015}},
        PlacementCase{"Mark5UprightPortrait",
                      {3000, 2000},
                      5,
                      a4,
                      dpi600,
                      PictureTurn{3, true},
                      {2000, 3000},
                      {142, 0, 142 + 4676, 7015}},
        PlacementCase{"Mark7ThenLandscapeRule",
                      {2000, 3000},
                      7,
                      a4,
                      dpi600,
                      PictureTurn{2, true},
                      {2000, 3000},
                      {142, 0, 142 + 4676, 7015}},
        // Unequal resolutions: the page in dots decides, not in millimetres.
        PlacementCase{"SquarePageInMmTallInDots",
                      {300, 200},
                      std::nullopt,
                      {200, 200},
                      {300, 600},
                      quarter,
                      {200, 300},
                      {0, 590, 2362, 590 + 3543}},
        PlacementCase{"Tiny", {1, 1}, std::nullopt, a4, {300, 300}, none, {1, 1}, {0, 513, 2480, 513 + 2480}}),
    [](const testing::TestParamInfo<PlacementCase>& param_info) { return param_info.param.label; });

// Each call has one zero in a different place: picture width, picture height, paper width and
// resolution down. The second also carries mark 6, which swaps the sides, so the zero must be
// caught whether it ends up as width or height.
TEST(Placement, RefusesEmptyPicturesAndPagesWithoutDots) {
    EXPECT_THROW(place_picture({0, 100}, std::nullopt, a4, dpi600), std::range_error);
    EXPECT_THROW(place_picture({100, 0}, 6, a4, dpi600), std::range_error);
    EXPECT_THROW(place_picture({100, 100}, std::nullopt, {0, 297}, dpi600), std::range_error);
    EXPECT_THROW(place_picture({100, 100}, std::nullopt, a4, {600, 0}), std::range_error);
}

}  // namespace
}  // namespace batch_print
