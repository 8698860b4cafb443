/*
 * Checks the quarter-turn and eight-way turn functions by feeding them small or generated pictures
 * and comparing the bytes that come back. Sources are 32-bit with the bottom row first, while
 * results are 24-bit with the top row first and padded rows, so the helpers build one layout and
 * read the other. The quarter turn is compared with a hand-written result and with its reference
 * version over many sizes. The general turn is compared with hand-written results, with its own
 * composition, and with coordinate formulas.
 */
#include "batch_print/picture/core/rotate_bitmap.h"

#include <gtest/gtest.h>

#include <ostream>

#include <array>
#include <cstdint>
#include <stdexcept>
#include <tuple>
#include <vector>

namespace batch_print {
namespace {

using Pixel = std::array<std::uint8_t, 3>;  // blue, green, red

// A 32-bit bottom-up buffer from rows given top row first.
std::vector<std::uint8_t> bottom_up(const std::vector<std::vector<Pixel>>& rows_top_first) {
    // The fourth byte is 0xEE, a value in none of the test pixels, so copying it into a result by
    // mistake shows up as a mismatch.
    std::vector<std::uint8_t> buffer;
    for (auto row = rows_top_first.rbegin(); row != rows_top_first.rend(); ++row)
        for (const Pixel& p : *row) buffer.insert(buffer.end(), {p[0], p[1], p[2], 0xEE});
    return buffer;
}

Pixel at(const Bgr24Bitmap& bitmap, int x, int y) {
    // Rows are stride bytes apart, not width * 3: in a picture 2 wide, pixel (1, 2) starts at 2 *
    // 8 + 3 = 19.
    const std::uint8_t* p = bitmap.pixels.data() + static_cast<std::size_t>(y) * bitmap.stride + x * 3;
    return {p[0], p[1], p[2]};
}

// Every pixel different, the unused fourth byte noisy.
std::vector<std::uint8_t> numbered(int width, int height) {
    std::vector<std::uint8_t> buffer(static_cast<std::size_t>(width) * height * 4);
    // Pixel 1 covers bytes 4 to 7 and gets 41, 48, 55 and 62, the last being the unused one.
    for (std::size_t i = 0; i < buffer.size(); ++i) buffer[i] = static_cast<std::uint8_t>(i * 7 + i / 4 * 13);
    return buffer;
}

const Pixel A{1, 2, 3}, B{4, 5, 6}, C{7, 8, 9}, D{10, 11, 12}, E{13, 14, 15}, F{16, 17, 18};

TEST(rotate_quarter_clockwise, TurnsThreeByTwoClockwise) {
    const auto source = bottom_up({{A, B, C}, {D, E, F}});
    const Bgr24Bitmap turned = rotate_quarter_clockwise(source, 3, 2);
    // The size is asserted before any pixel is read, because at() does no bounds check.
    ASSERT_EQ(turned.width, 2);
    ASSERT_EQ(turned.height, 3);
    EXPECT_EQ(turned.stride, 8u);  // 6 bytes of pixels padded to 8
    // Each row is a source column read from the bottom up: the left column A over D becomes D, A.
    const std::vector<std::vector<Pixel>> expected{{D, A}, {E, B}, {F, C}};
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 2; ++x) EXPECT_EQ(at(turned, x, y), expected[y][x]) << x << "," << y;
}

class RotateSizes : public testing::TestWithParam<std::tuple<int, int>> {};

TEST_P(RotateSizes, MatchesTheReferenceLoopByteForByte) {
    const auto [width, height] = GetParam();
    const auto source = numbered(width, height);
    // The turned picture is height pixels wide and width rows tall, so 33 by 3 needs 33 rows of 12
    // bytes.
    const std::size_t size = dib24_stride(height) * static_cast<std::size_t>(width);
    std::vector<std::uint8_t> expected(size, 0x5A), actual(size, 0x5A);  // padding must stay untouched
    rotate_quarter_clockwise_reference(source, width, height, expected);
    rotate_quarter_clockwise(source, width, height, actual);
    EXPECT_EQ(actual, expected);
}

// Around the tile sizes (16 rows, 64 columns), odd rows needing padding, single lines, empty.
INSTANTIATE_TEST_SUITE_P(Sizes, RotateSizes,
                         testing::Combine(testing::Values(0, 1, 2, 31, 33, 65, 130),
                                          testing::Values(0, 1, 3, 63, 64, 65, 129)));
// Across the blocks of 1024 by 1024 pixels that group the tiles, with edges left over.
INSTANTIATE_TEST_SUITE_P(Blocks, RotateSizes, testing::Values(std::tuple{1030, 1027}, std::tuple{1025, 2052}));

TEST(rotate_quarter_clockwise, RefusesBuffersThatDoNotMatch) {
    // One buffer at a time is a byte short, so each throw has a single cause: first the source
    // with 23 bytes of 24, then the destination.
    std::vector<std::uint8_t> source(3 * 2 * 4 - 1), destination(3 * 8);
    EXPECT_THROW(rotate_quarter_clockwise(source, 3, 2, destination), std::invalid_argument);
    source.resize(3 * 2 * 4);
    destination.resize(3 * 8 - 1);
    EXPECT_THROW(rotate_quarter_clockwise(source, 3, 2, destination), std::invalid_argument);
    EXPECT_THROW(rotate_quarter_clockwise_reference(source, 3, 2, destination), std::invalid_argument);
}

// turn_bitmap, checked on the 3 by 2 picture against each turn drawn by hand.
struct TurnCase {
    // Mirroring swaps left and right before the clockwise turns: {1, true} makes C B A over F E D
    // first, then F C, E B, D A.
    PictureTurn turn;
    std::vector<std::vector<Pixel>> expected;  // top row first
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// TurnCase.
void PrintTo(const TurnCase& c, std::ostream* os) {
    *os << c.turn.quarter_turns << " quarter turns" << (c.turn.mirrored ? ", mirrored" : "");
}

class Turn : public testing::TestWithParam<TurnCase> {};

TEST_P(Turn, GivesTheExpectedPicture) {
    const auto& c = GetParam();
    const Bgr24Bitmap turned = turn_bitmap(bottom_up({{A, B, C}, {D, E, F}}), 3, 2, c.turn);
    // Both sizes must match before the loops below index expected with them.
    ASSERT_EQ(turned.height, static_cast<int>(c.expected.size()));
    ASSERT_EQ(turned.width, static_cast<int>(c.expected[0].size()));
    EXPECT_EQ(turned.stride, dib24_stride(turned.width));
    for (int y = 0; y < turned.height; ++y)
        for (int x = 0; x < turned.width; ++x) EXPECT_EQ(at(turned, x, y), c.expected[y][x]) << x << "," << y;
}

INSTANTIATE_TEST_SUITE_P(
    AllEight, Turn,
    testing::Values(TurnCase{{0, false}, {{A, B, C}, {D, E, F}}}, TurnCase{{1, false}, {{D, A}, {E, B}, {F, C}}},
                    TurnCase{{2, false}, {{F, E, D}, {C, B, A}}}, TurnCase{{3, false}, {{C, F}, {B, E}, {A, D}}},
                    TurnCase{{0, true}, {{C, B, A}, {F, E, D}}}, TurnCase{{1, true}, {{F, C}, {E, B}, {D, A}}},
                    TurnCase{{2, true}, {{D, E, F}, {A, B, C}}}, TurnCase{{3, true}, {{A, D}, {B, E}, {C, F}}}));

// Turning twice equals turning once by the composed turn, for every pair.
TEST(Turn, ThenComposesTurns) {
    const int width = 5, height = 3;
    const auto source = numbered(width, height);
    // Turns a result back into the source layout, dropping the row padding, so that it can be
    // turned again.
    const auto to_bottom_up = [](const Bgr24Bitmap& b) {
        std::vector<std::uint8_t> out;
        for (int y = b.height - 1; y >= 0; --y)
            for (int x = 0; x < b.width; ++x) {
                const Pixel p = at(b, x, y);
                out.insert(out.end(), {p[0], p[1], p[2], 0});
            }
        return out;
    };
    for (int a = 0; a < 8; ++a)
        for (int b = 0; b < 8; ++b) {
            // The numbers 0 to 7 cover every turn: 5 is one quarter turn, mirrored.
            const PictureTurn first{a % 4, a >= 4}, second{b % 4, b >= 4};
            const Bgr24Bitmap once = turn_bitmap(source, width, height, first);
            // An odd number of quarter turns swaps the sides, so the second turn takes its size
            // from the first result.
            const Bgr24Bitmap twice = turn_bitmap(to_bottom_up(once), once.width, once.height, second);
            // The order of the arguments matters: a quarter turn then a mirror is {3, true}, while
            // a mirror then a quarter turn is {1, true}.
            const Bgr24Bitmap composed = turn_bitmap(source, width, height, then(first, second));
            // Whole buffers are compared, so the row padding has to agree as well.
            EXPECT_EQ(composed.pixels, twice.pixels) << a << " then " << b;
        }
}

TEST(Turn, LargerThanATileMatchesTheQuarterTurnAppliedRepeatedly) {
    // Neither side is a multiple of the tile size, which leaves partial tiles at the edges: 70 is
    // 64 + 6 and 45 is 2 * 16 + 13.
    const int width = 70, height = 45;
    const auto source = numbered(width, height);
    const Bgr24Bitmap three_quarters = turn_bitmap(source, width, height, {3, false});
    const Bgr24Bitmap half = turn_bitmap(source, width, height, {2, false});
    // A half turn maps (x, y) to (W-1-x, H-1-y); three quarters map (x, y) to (y, W-1-x).
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // The source has its bottom row first, so the top row, y = 0, is buffer row 44.
            const std::uint8_t* p = source.data() + (static_cast<std::size_t>(height - 1 - y) * width + x) * 4;
            const Pixel original{p[0], p[1], p[2]};
            ASSERT_EQ(at(half, width - 1 - x, height - 1 - y), original);
            // The top-right pixel (69, 0) lands at (0, 0).
            ASSERT_EQ(at(three_quarters, y, width - 1 - x), original);
        }
}

}  // namespace
}  // namespace batch_print
