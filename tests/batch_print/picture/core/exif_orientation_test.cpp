/*
 * Builds small JPEG files in memory and checks which orientation mark read_exif_orientation finds
 * in them, then which turn upright_turn makes of a mark. The helpers nest: tiff makes the
 * directory, exif wraps it in a segment, and jpeg puts segments between the start marker and a
 * short scan. Most damaged files are good ones that were cut or had a byte overwritten, so their
 * offsets depend on the exact layout the helpers write. Unreadable input must give no value.
 */
#include "batch_print/picture/core/exif_orientation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <optional>
#include <string>
#include <vector>

namespace batch_print {
namespace {

using Bytes = std::vector<std::uint8_t>;

void put16(Bytes& out, unsigned value, bool big) {
    if (big)
        out.insert(out.end(), {std::uint8_t(value >> 8), std::uint8_t(value)});
    else
        out.insert(out.end(), {std::uint8_t(value), std::uint8_t(value >> 8)});
}
void put32(Bytes& out, std::uint32_t value, bool big) {
    if (big) {
        put16(out, value >> 16, true);
        put16(out, value & 0xFFFF, true);
    } else {
        put16(out, value & 0xFFFF, false);
        put16(out, value >> 16, false);
    }
}

// A TIFF block whose first directory holds a width tag and then the orientation tag.
Bytes tiff(bool big, unsigned orientation, std::uint32_t directory = 8, unsigned type = 3, unsigned entries = 2) {
    Bytes out;
    if (big)
        out.insert(out.end(), {'M', 'M', 0, 42});
    else
        out.insert(out.end(), {'I', 'I', 42, 0});
    put32(out, directory, big);
    // Zeros fill the gap between the 8-byte header and a later directory; offset 16 adds 8 of
    // them. The cap of 64 keeps an offset such as 0xFFFFFFF0 from allocating gigabytes, while the
    // header still states it in full.
    out.resize(std::max<std::size_t>(out.size(), std::min<std::uint32_t>(directory, 64)));
    // Only a claim: two entries follow whatever count is passed, so 0xFFFF promises entries that
    // are not there.
    put16(out, entries, big);
    put16(out, 0x0100, big);
    put16(out, 4, big);
    put32(out, 1, big);
    put32(out, 640, big);  // image width
    put16(out, 0x0112, big);
    put16(out, type, big);
    put32(out, 1, big);
    // A 16-bit value fills the first half of the four-byte field in both byte orders. A single
    // put32 would put a big-endian mark in the second half.
    put16(out, orientation, big);
    put16(out, 0, big);
    put32(out, 0, big);  // no next directory
    return out;
}

Bytes segment(std::uint8_t marker, const Bytes& body) {
    Bytes out{0xFF, marker};
    // The length counts its own two bytes but not the marker, and is big-endian whatever the order
    // inside the TIFF block.
    put16(out, static_cast<unsigned>(body.size() + 2), true);
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

Bytes exif(const Bytes& tiff_block) {
    Bytes body{'E', 'x', 'i', 'f', 0, 0};
    body.insert(body.end(), tiff_block.begin(), tiff_block.end());
    return segment(0xE1, body);
}

const Bytes jfif = segment(0xE0, {'J', 'F', 'I', 'F', 0, 1, 1, 0, 0, 1, 0, 1, 0, 0});
const Bytes xmp = segment(0xE1, {'h', 't', 't', 'p', ':', '/', '/', 'n', 's', 0});
const Bytes scan = {0xFF, 0xDA, 0x00, 0x08, 1, 1, 0, 0, 0x3F, 0, 0x12, 0x34, 0xFF, 0xD9};

Bytes jpeg(std::initializer_list<Bytes> segments) {
    Bytes out{0xFF, 0xD8};
    for (const Bytes& s : segments) out.insert(out.end(), s.begin(), s.end());
    out.insert(out.end(), scan.begin(), scan.end());
    return out;
}

Bytes cut(Bytes bytes, std::size_t size) {
    bytes.resize(size);
    return bytes;
}

// An Exif segment whose stated length runs past the file's end.
Bytes overlong() {
    Bytes out = jpeg({exif(tiff(false, 6))});
    // Byte 5 is the low byte of the first segment's length, which goes from 46 to 240 in a file of
    // 64 bytes.
    out[5] = 0xF0;
    return out;
}

// The orientation entry renamed to another tag.
Bytes without_mark(Bytes tiff_block) {
    // Past the header, the count and the width entry lies byte 22, the low byte of tag 0x0112.
    // That holds only for a little-endian block with its directory at offset 8.
    tiff_block[8 + 2 + 12] = 0x13;
    return tiff_block;
}

struct Case {
    std::string name;
    Bytes file;
    std::optional<int> expected;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class ExifOrientation : public testing::TestWithParam<Case> {};

TEST_P(ExifOrientation, ReadsTheMarkOrNothing) {
    EXPECT_EQ(read_exif_orientation(GetParam().file), GetParam().expected);
}

// EntryCountOutside also renames the mark, or a reader could stop at a valid entry before it meets
// the end of the data. CutInsideDirectory keeps 40 bytes, which end 6 bytes into the 12-byte
// orientation entry. Lengths 0 and 1 do not even cover the length field, so stepping on by them
// could keep a reader in place.
INSTANTIATE_TEST_SUITE_P(
    Files, ExifOrientation,
    testing::Values(
        Case{"Little1", jpeg({exif(tiff(false, 1))}), 1}, Case{"Little3", jpeg({exif(tiff(false, 3))}), 3},
        Case{"Little6", jpeg({exif(tiff(false, 6))}), 6}, Case{"Little8", jpeg({exif(tiff(false, 8))}), 8},
        Case{"Big6", jpeg({exif(tiff(true, 6))}), 6}, Case{"Big8", jpeg({exif(tiff(true, 8))}), 8},
        Case{"AfterJfifAndXmp", jpeg({jfif, xmp, exif(tiff(true, 3))}), 3},
        Case{"FillBytesBeforeMarker",
             [] {
                 Bytes b = jpeg({exif(tiff(false, 6))});
                 b.insert(b.begin() + 2, 0xFF);
                 return b;
             }(),
             6},
        Case{"DirectoryFurtherOn", jpeg({exif(tiff(false, 8, 16))}), 8}, Case{"NoApp1", jpeg({jfif}), std::nullopt},
        Case{"MarkAfterScanIgnored",
             [] {
                 Bytes b = jpeg({});
                 const Bytes e = exif(tiff(false, 6));
                 // Goes in front of the closing FF D9, so the segment is well formed but comes
                 // after the scan has begun.
                 b.insert(b.end() - 2, e.begin(), e.end());
                 return b;
             }(),
             std::nullopt},
        Case{"NotAJpeg", Bytes{'G', 'I', 'F', '8', '9', 'a'}, std::nullopt}, Case{"Empty", Bytes{}, std::nullopt},
        Case{"OnlyStartOfImage", Bytes{0xFF, 0xD8}, std::nullopt},
        Case{"CutInsideSegmentLength", cut(jpeg({exif(tiff(false, 6))}), 5), std::nullopt},
        Case{"CutInsideDirectory", cut(jpeg({exif(tiff(false, 6))}), 2 + 4 + 6 + 8 + 2 + 12 + 6), std::nullopt},
        Case{"SegmentLongerThanFile", overlong(), std::nullopt},
        Case{"DirectoryOffsetOutside", jpeg({exif(tiff(false, 6, 0xFFFFFFF0))}), std::nullopt},
        Case{"EntryCountOutside", jpeg({exif(without_mark(tiff(false, 6, 8, 3, 0xFFFF)))}), std::nullopt},
        Case{"WrongType", jpeg({exif(tiff(false, 6, 8, 4))}), std::nullopt},
        Case{"OutOfRangeValue", jpeg({exif(tiff(false, 9))}), std::nullopt},
        Case{"ZeroValue", jpeg({exif(tiff(false, 0))}), std::nullopt},
        Case{"BadByteOrder", jpeg({exif([] {
                 Bytes header = tiff(false, 6);
                 header[0] = 'X';
                 return header;
             }())}),
             std::nullopt},
        Case{"ZeroLengthSegmentDoesNotLoop", Bytes{0xFF, 0xD8, 0xFF, 0xE1, 0x00, 0x00, 0xFF, 0xD9}, std::nullopt},
        Case{"LengthOneDoesNotLoop", Bytes{0xFF, 0xD8, 0xFF, 0xE2, 0x00, 0x01, 0xFF, 0xD9}, std::nullopt},
        Case{"GarbageBetweenSegments", Bytes{0xFF, 0xD8, 0x00, 0x11, 0xFF, 0xD9}, std::nullopt}),
    [](const testing::TestParamInfo<Case>& param_info) { return param_info.param.name; });

// The pair is a number of clockwise quarter turns and whether to mirror left to right first. The
// order matters for marks 5 and 7: a transposed picture, mark 5, needs three quarters after the
// mirror, but would need one if it were turned before it.
TEST(upright_turn, MapsEveryMark) {
    EXPECT_EQ(upright_turn(std::nullopt), (PictureTurn{0, false}));
    EXPECT_EQ(upright_turn(1), (PictureTurn{0, false}));
    EXPECT_EQ(upright_turn(2), (PictureTurn{0, true}));
    EXPECT_EQ(upright_turn(3), (PictureTurn{2, false}));
    EXPECT_EQ(upright_turn(4), (PictureTurn{2, true}));
    EXPECT_EQ(upright_turn(5), (PictureTurn{3, true}));
    EXPECT_EQ(upright_turn(6), (PictureTurn{1, false}));
    EXPECT_EQ(upright_turn(7), (PictureTurn{1, true}));
    EXPECT_EQ(upright_turn(8), (PictureTurn{3, false}));
}

}  // namespace
}  // namespace batch_print
