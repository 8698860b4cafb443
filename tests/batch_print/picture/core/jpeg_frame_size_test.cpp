/*
 * Joins hand-made JPEG segments into files and checks the size read_jpeg_frame_size reports from
 * the first frame header. The reader has to walk from segment to segment by their lengths, pass
 * over what is not a frame, and give up at the scan, the end marker or a length that cannot be
 * right. The size comes back as declared, even when it is huge or zero.
 */
#include "batch_print/picture/core/jpeg_frame_size.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace batch_print {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes segment(std::uint8_t marker, const Bytes& body) {
    Bytes out{0xFF, marker, static_cast<std::uint8_t>((body.size() + 2) >> 8),
              static_cast<std::uint8_t>(body.size() + 2)};
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

// A frame header: precision, height, width, one component.
Bytes frame(std::uint8_t marker, unsigned width, unsigned height) {
    // Height comes before width in the file, the reverse of the parameters here: 640 by 480 is
    // written as 01 E0 02 80.
    return segment(marker, {8, std::uint8_t(height >> 8), std::uint8_t(height), std::uint8_t(width >> 8),
                            std::uint8_t(width), 1, 1, 0x11, 0});
}

Bytes join(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const auto& part : parts) out.insert(out.end(), part.begin(), part.end());
    return out;
}

const Bytes soi{0xFF, 0xD8};
const Bytes jfif = segment(0xE0, {'J', 'F', 'I', 'F', 0, 1, 1, 0, 0, 1, 0, 1, 0, 0});
// Parentheses matter: braces would make a body of the two bytes 65 and 1 instead of 65 bytes.
const Bytes tables = segment(0xDB, Bytes(65, 1));
// Taken for a frame header, these zeros would read as 0 by 0, so the Baseline case would fail.
const Bytes huffman = segment(0xC4, Bytes(20, 0));  // in the SOFn range, but not a frame header
const Bytes scan{0xFF, 0xDA, 0x00, 0x08, 1, 1, 0, 0, 0x3F, 0, 0x12, 0x34};
const Bytes eoi{0xFF, 0xD9};

struct FrameCase {
    std::string label;
    Bytes file;
    std::optional<DeclaredSize> size;
};

void PrintTo(const FrameCase& c, std::ostream* os) { *os << c.label; }

class FrameSize : public testing::TestWithParam<FrameCase> {};

TEST_P(FrameSize, ReadsTheDeclaredSizeBeforeThePictureData) {
    EXPECT_EQ(read_jpeg_frame_size(GetParam().file), GetParam().size);
}

// Several failing cases put a good frame after the point where reading must stop, so a reader that
// carries on returns a size instead of nothing. A restart marker has no length: taking the next
// two bytes, FF C0, for one would skip 65472 bytes and miss the frame. FrameTooShortForItsSize
// ends after the first byte of the width.
INSTANTIATE_TEST_SUITE_P(
    Files, FrameSize,
    testing::Values(
        FrameCase{"Baseline", join({soi, jfif, tables, huffman, frame(0xC0, 640, 480), scan, eoi}),
                  DeclaredSize{640, 480}},
        FrameCase{"Progressive", join({soi, frame(0xC2, 3, 2), scan}), DeclaredSize{3, 2}},
        FrameCase{"Arithmetic", join({soi, frame(0xC9, 1, 65535), scan}), DeclaredSize{1, 65535}},
        FrameCase{"HostileHeader", join({soi, jfif, frame(0xC0, 65000, 65000), scan}), DeclaredSize{65000, 65000}},
        FrameCase{"ZeroHeightAsDeclared", join({soi, frame(0xC0, 100, 0), scan}), DeclaredSize{100, 0}},
        // Fill bytes before a marker, stray bytes and an escaped FF between segments.
        FrameCase{"FillAndStrayBytes",
                  join({soi, {0xFF, 0xFF}, jfif, {0x12, 0xFF, 0x00, 0x34}, frame(0xC1, 7, 9), scan}),
                  DeclaredSize{7, 9}},
        FrameCase{"RestartMarkerWithoutLength", join({soi, {0xFF, 0xD0}, frame(0xC0, 5, 6)}), DeclaredSize{5, 6}},
        FrameCase{"NotAJpeg", {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A}, std::nullopt},
        FrameCase{"Empty", {}, std::nullopt}, FrameCase{"OnlyTheStart", soi, std::nullopt},
        FrameCase{"ScanBeforeAnyFrame", join({soi, jfif, scan, frame(0xC0, 640, 480)}), std::nullopt},
        FrameCase{"EndBeforeAnyFrame", join({soi, eoi, frame(0xC0, 640, 480)}), std::nullopt},
        FrameCase{"FrameCutShort", join({soi, {0xFF, 0xC0, 0x00, 0x11, 8, 0x01}}), std::nullopt},
        FrameCase{"FrameTooShortForItsSize", join({soi, segment(0xC0, {8, 0, 1, 0})}), std::nullopt},
        FrameCase{"SegmentRunsPastTheEnd", join({soi, {0xFF, 0xE1, 0xFF, 0xF0, 1, 2, 3}}), std::nullopt},
        FrameCase{"LengthBelowItsOwnBytes", join({soi, {0xFF, 0xE1, 0x00, 0x01}, frame(0xC0, 5, 6)}), std::nullopt},
        FrameCase{"LengthByteMissing", join({soi, {0xFF, 0xE1, 0x00}}), std::nullopt}),
    [](const testing::TestParamInfo<FrameCase>& param_info) { return param_info.param.label; });

}  // namespace
}  // namespace batch_print
