#include "batch_print/picture/core/jpeg_frame_size.h"

#include <cstddef>

namespace batch_print {
namespace {

constexpr std::uint8_t marker_prefix = 0xFF;
constexpr std::uint8_t start_of_image = 0xD8;
constexpr std::uint8_t end_of_image = 0xD9;
constexpr std::uint8_t start_of_scan = 0xDA;

// SOF0 to SOF15, less the three markers that share the range (huffman tables, the reserved
// extension marker, arithmetic conditioning).
bool is_frame_header(std::uint8_t marker) {
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

bool has_no_length(std::uint8_t marker) { return (marker >= 0xD0 && marker <= 0xD7) || marker == 0x01; }

std::uint32_t big_endian16(std::span<const std::uint8_t> bytes, std::size_t at) {
    return std::uint32_t{bytes[at]} << 8 | bytes[at + 1];
}

}  // namespace

std::optional<DeclaredSize> read_jpeg_frame_size(std::span<const std::uint8_t> jpeg) {
    if (jpeg.size() < 2 || jpeg[0] != marker_prefix || jpeg[1] != start_of_image) return std::nullopt;
    std::size_t at = 2;
    while (true) {
        while (at < jpeg.size() && jpeg[at] != marker_prefix) ++at;  // stray bytes
        while (at < jpeg.size() && jpeg[at] == marker_prefix) ++at;  // fill bytes
        if (at >= jpeg.size()) return std::nullopt;
        const std::uint8_t marker = jpeg[at++];
        if (marker == 0) continue;  // an escaped data byte, not a marker
        if (marker == start_of_scan || marker == end_of_image) return std::nullopt;
        if (has_no_length(marker)) continue;
        if (jpeg.size() - at < 2) return std::nullopt;
        const std::size_t length = big_endian16(jpeg, at);  // counts its own two bytes
        if (length < 2 || jpeg.size() - at < length) return std::nullopt;
        if (is_frame_header(marker)) {
            // length, sample precision, height, width
            if (length < 7) return std::nullopt;
            return DeclaredSize{big_endian16(jpeg, at + 5), big_endian16(jpeg, at + 3)};
        }
        at += length;
    }
}

}  // namespace batch_print
