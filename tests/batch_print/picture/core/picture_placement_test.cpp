#include "batch_print/picture/core/picture_placement.h"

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
    std::optional<int> mark;
    PageSizeMm page;
    PrinterSheet printer;
    PictureTurn turn;
    PictureSize drawn;
    DotRect on_sheet;
};

void PrintTo(const PlacementCase& c, std::ostream* os) { *os << c.label; }

class Placement : public testing::TestWithParam<PlacementCase> {};

TEST_P(Placement, TurnsUprightThenForThePageAndCentres) {
    const auto& c = GetParam();
    const PicturePlacement placement = place_picture(c.decoded, c.mark, c.page, c.printer);
    EXPECT_EQ(placement.turn, c.turn);
    EXPECT_EQ(placement.drawn, c.drawn);
    EXPECT_EQ(placement.on_sheet, c.on_sheet);
    // Drawn from the printable area's corner.
    const DotRect& r = c.on_sheet;
    const std::int32_t x = c.printer.printable_left, y = c.printer.printable_top;
    EXPECT_EQ(placement.target, (DotRect{r.left - x, r.top - y, r.right - x, r.bottom - y}));
    EXPECT_EQ(placement.page,
              PageGeometry::page_size(c.page.width, c.page.height, c.printer.dpi.across, c.printer.dpi.down));
}

constexpr PageSizeMm a4{210, 297};
constexpr PageSizeMm a4_landscape{297, 210};
// Without margins: the sheet is the page.
constexpr PrinterSheet a4_600{{600, 600}, {4960, 7015}, 0, 0, {4960, 7015}};
constexpr PrinterSheet a4_landscape_600{{600, 600}, {7015, 4960}, 0, 0, {7015, 4960}};
// 100 dots (4.2 mm) all round, as on most office lasers; the sheet is one dot longer than the page.
constexpr PrinterSheet even_margins_600{{600, 600}, {4960, 7016}, 100, 100, {4760, 6816}};
// An inkjet at 300 dpi: 3.2 mm either side, 1.5 mm at the top and 14.5 mm at the bottom.
constexpr PrinterSheet inkjet_300{{300, 300}, {2480, 3507}, 38, 18, {2406, 3318}};
// The same margins in lengths with dots twice as long one way.
constexpr PrinterSheet even_margins_1200x600{{1200, 600}, {9921, 7016}, 200, 100, {9521, 6816}};
constexpr PrinterSheet even_margins_600x1200{{600, 1200}, {4960, 14031}, 100, 200, {4760, 13631}};
constexpr PictureTurn none{0, false};
constexpr PictureTurn quarter{1, false};
constexpr PictureTurn half{2, false};
constexpr PictureTurn three_quarters{3, false};

INSTANTIATE_TEST_SUITE_P(
    Pictures, Placement,
    testing::Values(
        // Without a mark, exactly the landscape rule.
        PlacementCase{"LandscapeOnPortraitTurned",
                      {3000, 2000},
                      std::nullopt,
                      a4,
                      a4_600,
                      quarter,
                      {2000, 3000},
                      {142, 0, 142 + 4676, 7015}},
        PlacementCase{"SquareNotTurned",
                      {1000, 1000},
                      std::nullopt,
                      a4,
                      a4_600,
                      none,
                      {1000, 1000},
                      {0, 1027, 4960, 1027 + 4960}},
        PlacementCase{"LandscapeOnLandscapePage",
                      {2000, 1000},
                      std::nullopt,
                      a4_landscape,
                      a4_landscape_600,
                      none,
                      {2000, 1000},
                      {0, 726, 7015, 726 + 3507}},
        PlacementCase{
            "PortraitAsIs", {1000, 2000}, std::nullopt, a4, a4_600, none, {1000, 2000}, {726, 0, 726 + 3507, 7015}},
        PlacementCase{"Mark1IsNoMark", {3000, 2000}, 1, a4, a4_600, quarter, {2000, 3000}, {142, 0, 142 + 4676, 7015}},
        // Stored on its side: upright it is landscape, then turned for the page; both in one.
        PlacementCase{
            "Mark6ThenLandscapeRule", {2000, 3000}, 6, a4, a4_600, half, {2000, 3000}, {142, 0, 142 + 4676, 7015}},
        // Upright it is portrait: only the mark's turn.
        PlacementCase{"Mark8UprightPortrait",
                      {3000, 2000},
                      8,
                      a4,
                      a4_600,
                      three_quarters,
                      {2000, 3000},
                      {142, 0, 142 + 4676, 7015}},
        PlacementCase{"Mark6OnLandscapePage",
                      {2000, 3000},
                      6,
                      a4_landscape,
                      a4_landscape_600,
                      quarter,
                      {3000, 2000},
                      {0, 142, 7015, 142 + 4676}},
        // Upside down and landscape: half a turn upright, then the quarter for the page.
        PlacementCase{"Mark3ThenLandscapeRule",
                      {3000, 2000},
                      3,
                      a4,
                      a4_600,
                      three_quarters,
                      {2000, 3000},
                      {142, 0, 142 + 4676, 7015}},
        // Mirrored marks keep their mirror through the composed turn.
        PlacementCase{"Mark2Landscape",
                      {3000, 2000},
                      2,
                      a4,
                      a4_600,
                      PictureTurn{1, true},
                      {2000, 3000},
                      {142, 0, 142 + 4676, 7015}},
        PlacementCase{"Mark5UprightPortrait",
                      {3000, 2000},
                      5,
                      a4,
                      a4_600,
                      PictureTurn{3, true},
                      {2000, 3000},
                      {142, 0, 142 + 4676, 7015}},
        PlacementCase{"Mark7ThenLandscapeRule",
                      {2000, 3000},
                      7,
                      a4,
                      a4_600,
                      PictureTurn{2, true},
                      {2000, 3000},
                      {142, 0, 142 + 4676, 7015}},
        // Margins: as large as fits inside the printable part of the page, centred on the page
        // as closely as that part allows.
        PlacementCase{"EvenMarginsLandscape",
                      {3000, 2000},
                      std::nullopt,
                      a4,
                      even_margins_600,
                      quarter,
                      {2000, 3000},
                      {208, 100, 4752, 6916}},
        PlacementCase{"EvenMarginsSquare",
                      {1000, 1000},
                      std::nullopt,
                      a4,
                      even_margins_600,
                      none,
                      {1000, 1000},
                      {100, 1127, 4860, 5887}},
        // Filling the height between unequal margins leaves it off centre by half their difference.
        PlacementCase{"UnevenMarginsPortrait",
                      {2000, 3000},
                      std::nullopt,
                      a4,
                      inkjet_300,
                      none,
                      {2000, 3000},
                      {134, 18, 2346, 3336}},
        PlacementCase{"UnevenMarginsSquare",
                      {2400, 2400},
                      std::nullopt,
                      a4,
                      inkjet_300,
                      none,
                      {2400, 2400},
                      {38, 550, 2444, 2956}},
        PlacementCase{"PageSmallerThanSheet",
                      {3000, 2000},
                      std::nullopt,
                      {100, 150},
                      even_margins_600,
                      quarter,
                      {2000, 3000},
                      {100, 100, 2362, 3493}},
        // An A3 page on an A4 printer: inside the sheet's printable area, as near the A3 centre as
        // it goes.
        PlacementCase{"PageLargerThanSheet",
                      {1000, 1000},
                      std::nullopt,
                      {297, 420},
                      even_margins_600,
                      none,
                      {1000, 1000},
                      {100, 2156, 4860, 6916}},
        // Dots that are not square: the same lengths on paper as at 600 x 600, a circle stays one.
        PlacementCase{"Square1200x600",
                      {1000, 1000},
                      std::nullopt,
                      a4,
                      even_margins_1200x600,
                      none,
                      {1000, 1000},
                      {200, 1127, 9721, 5887}},
        PlacementCase{"Square600x1200",
                      {1000, 1000},
                      std::nullopt,
                      a4,
                      even_margins_600x1200,
                      none,
                      {1000, 1000},
                      {100, 2255, 4860, 11775}},
        PlacementCase{"Landscape1200x600Turned",
                      {3000, 2000},
                      std::nullopt,
                      a4,
                      even_margins_1200x600,
                      quarter,
                      {2000, 3000},
                      {416, 100, 9504, 6916}},
        PlacementCase{"Landscape600x1200Turned",
                      {3000, 2000},
                      std::nullopt,
                      a4,
                      even_margins_600x1200,
                      quarter,
                      {2000, 3000},
                      {208, 200, 4751, 13831}},
        // A 200 mm square page, tall in dots: not portrait, so not turned; 3:2 on paper.
        PlacementCase{"SquarePageInMmTallInDots",
                      {300, 200},
                      std::nullopt,
                      {200, 200},
                      {{300, 600}, {2362, 4724}, 0, 0, {2362, 4724}},
                      none,
                      {300, 200},
                      {0, 787, 2362, 3936}},
        // A driver that reports no printable area: the whole sheet, so as without margins.
        PlacementCase{"NoPrintableArea",
                      {3000, 2000},
                      std::nullopt,
                      a4,
                      {{600, 600}, {4960, 7016}, 0, 0, {0, 0}},
                      quarter,
                      {2000, 3000},
                      {142, 0, 142 + 4676, 7015}},
        PlacementCase{"Tiny",
                      {1, 1},
                      std::nullopt,
                      a4,
                      {{300, 300}, {2480, 3507}, 0, 0, {2480, 3507}},
                      none,
                      {1, 1},
                      {0, 513, 2480, 513 + 2480}}),
    [](const testing::TestParamInfo<PlacementCase>& param_info) { return param_info.param.label; });

TEST(Placement, RefusesEmptyPicturesAndPagesWithoutDots) {
    EXPECT_THROW(place_picture({0, 100}, std::nullopt, a4, a4_600), std::range_error);
    EXPECT_THROW(place_picture({100, 0}, 6, a4, a4_600), std::range_error);
    EXPECT_THROW(place_picture({100, 100}, std::nullopt, {0, 297}, a4_600), std::range_error);
    EXPECT_THROW(place_picture({100, 100}, std::nullopt, a4, {{600, 0}, {4960, 7015}, 0, 0, {4960, 7015}}),
                 std::range_error);
    // A 4 mm page inside a 4.2 mm margin.
    EXPECT_THROW(place_picture({100, 100}, std::nullopt, {4, 4}, even_margins_600), std::range_error);
}

}  // namespace
}  // namespace batch_print
