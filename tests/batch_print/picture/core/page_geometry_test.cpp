/*
 * Checks the arithmetic that takes a page from millimetres to printer dots, decides whether a
 * picture is turned for it, and finds the part of it the printer can reach. Dots may differ in
 * size across and down, so shapes are compared as lengths on paper, not as dot counts. Input that
 * leaves nothing to print must throw std::range_error instead of giving an empty result.
 */
#include "batch_print/picture/core/page_geometry.h"

#include <gtest/gtest.h>

#include <ostream>
#include <stdexcept>
#include <string>

namespace batch_print {
namespace {

struct PageCase {
    std::int32_t width_mm, height_mm, dpi_x, dpi_y;
    PageDots expected;
};

// These cases have no label and their tests are only numbered, so this text is what identifies a
// failing one.
void PrintTo(const PageCase& c, std::ostream* os) {
    *os << c.width_mm << " x " << c.height_mm << " mm at " << c.dpi_x << " x " << c.dpi_y << " dpi";
}

class PageSize : public testing::TestWithParam<PageCase> {};

// 297 mm at 600 dpi is 7015.7 dots and must give 7015, where rounding would give 7016. The
// five-inch case comes out whole, so it catches a calculation that falls just short and truncates
// to 49.
TEST_P(PageSize, TruncatesMillimetresToDots) {
    const auto& c = GetParam();
    const PageDots dots = PageGeometry::page_size(c.width_mm, c.height_mm, c.dpi_x, c.dpi_y);
    EXPECT_EQ(dots.width, c.expected.width);
    EXPECT_EQ(dots.height, c.expected.height);
}

INSTANTIATE_TEST_SUITE_P(Pages, PageSize,
                         testing::Values(PageCase{210, 297, 600, 600, {4960, 7015}},
                                         PageCase{210, 297, 300, 300, {2480, 3507}},
                                         PageCase{297, 210, 600, 600, {7015, 4960}},
                                         PageCase{148, 210, 600, 1200, {3496, 9921}},
                                         // 127 mm is five inches
                                         PageCase{127, 127, 10, 10, {50, 50}}));

// Can share its name with the fixture above because parameterised tests are registered with their
// prefix, as Pages/PageSize.
TEST(PageSize, RefusesPagesWithoutDots) {
    EXPECT_THROW(PageGeometry::page_size(0, 297, 600, 600), std::range_error);
    EXPECT_THROW(PageGeometry::page_size(210, -297, 600, 600), std::range_error);
    EXPECT_THROW(PageGeometry::page_size(210, 297, 0, 600), std::range_error);
    // About 189 billion dots, far beyond a signed 32-bit number, so the result must be refused and
    // not wrapped.
    EXPECT_THROW(PageGeometry::page_size(2000000000, 297, 2400, 600), std::range_error);
    // Two negatives make no positive page.
    EXPECT_THROW(PageGeometry::page_size(210, -297, 600, -600), std::range_error);
}

struct TurnCase {
    PictureSize picture;
    PageDots page;
    PrinterDpi dpi;
    bool turned;
};

void PrintTo(const TurnCase& c, std::ostream* os) {
    *os << c.picture.width << " x " << c.picture.height << " onto " << c.page.width << " x " << c.page.height
        << " dots at " << c.dpi.across << " x " << c.dpi.down << " dpi";
}

class LandscapeRule : public testing::TestWithParam<TurnCase> {};

// Lengths are dots divided by dpi. 9921 by 7015 dots at 1200 by 600 dpi is 8.27 by 11.69 inches,
// so the page is portrait although it has more dots across. A square page or a square picture
// gives no turn.
TEST_P(LandscapeRule, TurnsLandscapeForAPageThatIsPortraitOnPaper) {
    const auto& c = GetParam();
    EXPECT_EQ(PageGeometry::needs_turn(c.picture, c.page, c.dpi), c.turned);
}

INSTANTIATE_TEST_SUITE_P(Pictures, LandscapeRule,
                         testing::Values(TurnCase{{3000, 2000}, {4960, 7015}, {600, 600}, true},
                                         TurnCase{{1000, 1000}, {4960, 7015}, {600, 600}, false},
                                         TurnCase{{2000, 3000}, {4960, 7015}, {600, 600}, false},
                                         TurnCase{{2000, 1000}, {7015, 4960}, {600, 600}, false},
                                         // A4 portrait whichever way the dots are longer.
                                         TurnCase{{3000, 2000}, {9921, 7015}, {1200, 600}, true},
                                         TurnCase{{3000, 2000}, {4960, 14031}, {600, 1200}, true},
                                         // 200 mm square: tall in dots, square on paper.
                                         TurnCase{{300, 200}, {2362, 4724}, {300, 600}, false},
                                         // A4 landscape, square in dots at 1200 x 850.
                                         TurnCase{{3000, 2000}, {7015, 7015}, {600, 850}, false}));

struct PrintableCase {
    std::string label;
    PageDots page;
    // In order: dpi, sheet size, left and top of the printable area, and that area's size, all in
    // dots.
    PrinterSheet printer;
    // Left, top, right and bottom, with right and bottom one past the last dot: an area 4760 wide
    // that starts at 100 ends at 4860.
    DotRect expected;
};

void PrintTo(const PrintableCase& c, std::ostream* os) { *os << c.label; }

class Printable : public testing::TestWithParam<PrintableCase> {};

// Page, sheet and printable area are overlaid from the sheet's top left corner and the overlap is
// kept. In PrintablePastTheSheet the area runs from -50 to 5150 across and from 100 to 7100 down.
// The left edge rises to 0, the right is cut to 4960, and the bottom to the page's 7015.
TEST_P(Printable, IsThePartOfThePageInsideThePrintableArea) {
    const auto& c = GetParam();
    EXPECT_EQ(PageGeometry::printable_part(c.page, c.printer), c.expected);
}

constexpr PageDots a4_600{4960, 7015};
constexpr PrinterDpi dpi600{600, 600};

INSTANTIATE_TEST_SUITE_P(
    Printers, Printable,
    testing::Values(
        PrintableCase{"MarginFree", a4_600, {dpi600, {4960, 7016}, 0, 0, {4960, 7016}}, {0, 0, 4960, 7015}},
        PrintableCase{"EvenMargins", a4_600, {dpi600, {4960, 7016}, 100, 100, {4760, 6816}}, {100, 100, 4860, 6916}},
        PrintableCase{"PageSmallerThanSheet",
                      {2362, 3543},
                      {dpi600, {4960, 7016}, 100, 100, {4760, 6816}},
                      {100, 100, 2362, 3543}},
        PrintableCase{"SheetSmallerThanPage", a4_600, {dpi600, {4800, 6600}, 0, 0, {4800, 6600}}, {0, 0, 4800, 6600}},
        // A driver that answers 0: the whole sheet, and without a sheet the whole page.
        PrintableCase{"NoPrintableArea", a4_600, {dpi600, {4800, 6600}, 0, 0, {0, 0}}, {0, 0, 4800, 6600}},
        PrintableCase{"NoPrintableAreaNorSheet", a4_600, {dpi600, {0, 0}, 0, 0, {0, 0}}, {0, 0, 4960, 7015}},
        PrintableCase{"NoSheet", a4_600, {dpi600, {0, 0}, 100, 100, {4760, 6816}}, {100, 100, 4860, 6916}},
        // A printable area reported past the sheet is cut at the sheet's edge.
        PrintableCase{
            "PrintablePastTheSheet", a4_600, {dpi600, {4960, 7016}, -50, 100, {5200, 7000}}, {0, 100, 4960, 7015}}),
    [](const testing::TestParamInfo<PrintableCase>& param_info) { return param_info.param.label; });

// The printable area starts at dot 100, beyond the page's last dot, so the overlap would have its
// right edge left of its left edge.
TEST(Printable, RefusesAPageThePrinterCannotPrintAnyOf) {
    // A 4 mm page inside a 4.2 mm margin.
    EXPECT_THROW(PageGeometry::printable_part({94, 94}, {dpi600, {4960, 7016}, 100, 100, {4760, 6816}}),
                 std::range_error);
}

TEST(Fit, RefusesEmptyPicturesAndAreas) {
    const DotRect area{0, 0, 4960, 7015};
    // Each of these calls spoils one argument and keeps the others usable, so the error can be put
    // down to that argument.
    EXPECT_THROW(PageGeometry::fit({0, 100}, a4_600, dpi600, area), std::range_error);
    EXPECT_THROW(PageGeometry::fit({100, 100}, a4_600, dpi600, {100, 0, 100, 7015}), std::range_error);
    EXPECT_THROW(PageGeometry::fit({100, 100}, a4_600, {600, 0}, area), std::range_error);
}

}  // namespace
}  // namespace batch_print
