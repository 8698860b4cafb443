/*
 * Finds the orientation mark by walking a JPEG's marker segments up to the first APP1 segment with
 * an Exif header, then searching the first directory of the TIFF structure inside it. Offsets and
 * counts taken from the file are checked against the bytes at hand, so a truncated or malformed
 * file ends the search with nothing. A separate step turns the mark into the quarter turns and
 * mirroring that show the picture upright.
 */
#include "batch_print/picture/core/exif_orientation.h"

#include <cstddef>

namespace batch_print {
namespace {

constexpr std::uint16_t orientation_tag = 0x0112;
constexpr std::uint16_t short_type = 3;
constexpr std::size_t ifd_entry_size = 12;

// Bounds-checked reads of a byte range; every read past the end gives nothing.
class Bytes {
public:
    explicit Bytes(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
    std::size_t size() const { return bytes_.size(); }
    // Compares count with what is left after offset instead of adding the two, because a sum of
    // large numbers could wrap. With 10 bytes, offset 8 and count 4 fail, as only 2 are left.
    bool has(std::size_t offset, std::size_t count) const {
        return offset <= bytes_.size() && count <= bytes_.size() - offset;
    }
    std::optional<std::uint16_t> u16(std::size_t offset, bool big_endian) const {
        if (!has(offset, 2)) return std::nullopt;
        const unsigned a = bytes_[offset], b = bytes_[offset + 1];
        return static_cast<std::uint16_t>(big_endian ? (a << 8 | b) : (b << 8 | a));
    }
    std::optional<std::uint32_t> u32(std::size_t offset, bool big_endian) const {
        const auto high = u16(offset, big_endian), low = u16(offset + 2, big_endian);
        if (!high || !low) return std::nullopt;
        return big_endian ? (std::uint32_t{*high} << 16 | *low) : (std::uint32_t{*low} << 16 | *high);
    }
    // Makes no check of its own: the caller must already know that the range lies inside.
    Bytes sub(std::size_t offset, std::size_t count) const { return Bytes(bytes_.subspan(offset, count)); }
    bool starts_with(std::size_t offset, std::span<const std::uint8_t> text) const {
        if (!has(offset, text.size())) return false;
        for (std::size_t i = 0; i < text.size(); ++i)
            if (bytes_[offset + i] != text[i]) return false;
        return true;
    }

private:
    std::span<const std::uint8_t> bytes_;
};

// The TIFF structure inside the Exif segment: byte order, then the first directory's entries.
std::optional<int> orientation_in_tiff(Bytes tiff) {
    bool big_endian;
    static constexpr std::uint8_t intel[] = {'I', 'I', 42, 0};
    static constexpr std::uint8_t motorola[] = {'M', 'M', 0, 42};
    if (tiff.starts_with(0, intel))
        big_endian = false;
    else if (tiff.starts_with(0, motorola))
        big_endian = true;
    else
        return std::nullopt;

    // This offset counts from the start of the TIFF structure, so `tiff` must begin right after
    // the Exif header.
    const auto directory = tiff.u32(4, big_endian);
    if (!directory) return std::nullopt;
    const auto count = tiff.u16(*directory, big_endian);
    if (!count) return std::nullopt;
    for (std::size_t i = 0; i < *count; ++i) {
        // Entries follow the two-byte count: with the directory at 8, entry 1 starts at 8 + 2 + 12
        // = 22.
        const std::size_t entry = *directory + 2 + i * ifd_entry_size;
        if (!tiff.has(entry, ifd_entry_size)) return std::nullopt;
        // The check above covers all 12 bytes, so the reads within this entry always hold a value.
        if (*tiff.u16(entry, big_endian) != orientation_tag) continue;
        if (*tiff.u16(entry + 2, big_endian) != short_type || *tiff.u32(entry + 4, big_endian) < 1) return std::nullopt;
        const int value = *tiff.u16(entry + 8, big_endian);  // a single short sits in the value field
        if (value < 1 || value > 8) return std::nullopt;
        return value;
    }
    return std::nullopt;
}

}  // namespace

std::optional<int> read_exif_orientation(std::span<const std::uint8_t> jpeg) {
    const Bytes file(jpeg);
    if (!file.has(0, 2) || jpeg[0] != 0xFF || jpeg[1] != 0xD8) return std::nullopt;
    static constexpr std::uint8_t exif_header[] = {'E', 'x', 'i', 'f', 0, 0};

    std::size_t offset = 2;
    while (file.has(offset, 2)) {
        if (jpeg[offset] != 0xFF) return std::nullopt;
        const std::uint8_t marker = jpeg[offset + 1];
        if (marker == 0xFF) {  // fill byte before a marker
            ++offset;
            continue;
        }
        // Start of scan or end of image: the segments that can carry the mark are behind us.
        if (marker == 0xDA || marker == 0xD9) return std::nullopt;
        if ((marker >= 0xD0 && marker <= 0xD7) || marker == 0x01) {  // markers without a length
            offset += 2;
            continue;
        }
        const auto length = file.u16(offset + 2, true);
        // The length counts its own two bytes; every segment moves the walk forward.
        if (!length || *length < 2 || !file.has(offset + 2, *length)) return std::nullopt;
        const std::size_t body = offset + 4;
        const std::size_t body_size = *length - 2u;
        // APP1 also carries other data, such as XMP; without the Exif header the walk goes on to
        // the next segment.
        if (marker == 0xE1 && body_size >= sizeof exif_header && file.starts_with(body, exif_header)) {
            return orientation_in_tiff(file.sub(body + sizeof exif_header, body_size - sizeof exif_header));
        }
        // The marker's two bytes are not part of the length: a segment at 2 with length 16 has its
        // 14-byte body at 6 and the next marker at 20.
        offset += 2 + *length;
    }
    return std::nullopt;
}

// Quarter turns run clockwise. The pairs for marks 5 and 7 hold only when the mirroring is applied
// before the turn.
PictureTurn upright_turn(std::optional<int> orientation) {
    switch (orientation.value_or(1)) {
        case 2: return {0, true};
        case 3: return {2, false};
        case 4: return {2, true};
        case 5: return {3, true};
        case 6: return {1, false};
        case 7: return {1, true};
        case 8: return {3, false};
        default: return {0, false};
    }
}

}  // namespace batch_print
