/*
 * Converts between UTF-8 and UTF-16 in one pass over the input, replacing what is malformed
 * instead of failing. The decoding loops do all the checking; append_code_point and append_utf8
 * encode whatever they are given, so a value must be valid before it reaches them.
 */
#include "utf.h"

namespace text {
namespace {

constexpr char16_t kReplacement = 0xFFFD;

bool is_continuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

void append_code_point(std::u16string& out, char32_t cp) {
    if (cp < 0x10000) {
        out.push_back(static_cast<char16_t>(cp));
    } else {
        // U+1F600 leaves 0xF600: the upper ten bits, 0x3D, give D83D and the lower ten, 0x200,
        // give DE00.
        cp -= 0x10000;
        out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
        out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    }
}

void append_utf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

}  // namespace

std::u16string utf8_to_utf16(std::string_view bytes) {
    std::u16string out;
    // Enough for any input, since no UTF-8 sequence yields more UTF-16 units than it has bytes.
    out.reserve(bytes.size());
    size_t i = 0;
    while (i < bytes.size()) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        if (lead < 0x80) {
            out.push_back(lead);
            ++i;
            continue;
        }
        // Length and the allowed range of the second byte (rejects overlongs and surrogates).
        size_t length = 0;
        unsigned char low = 0x80, high = 0xBF;
        char32_t cp = 0;
        // C0 and C1 are left out because they could only encode values below 0x80, which fit in
        // one byte.
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
            cp = lead & 0x1F;
        } else if (lead == 0xE0) {
            length = 3;
            cp = lead & 0x0F;
            // A second byte below A0 would encode a value under 0x800, which belongs in two bytes.
            low = 0xA0;
        } else if (lead >= 0xE1 && lead <= 0xEC) {
            length = 3;
            cp = lead & 0x0F;
        } else if (lead == 0xED) {
            length = 3;
            cp = lead & 0x0F;
            // ED A0 80 would be U+D800, the first surrogate.
            high = 0x9F;
        } else if (lead >= 0xEE && lead <= 0xEF) {
            length = 3;
            cp = lead & 0x0F;
        } else if (lead == 0xF0) {
            length = 4;
            cp = lead & 0x07;
            // F0 90 80 80 is U+10000, the lowest value that needs four bytes.
            low = 0x90;
        } else if (lead >= 0xF1 && lead <= 0xF3) {
            length = 4;
            cp = lead & 0x07;
        } else if (lead == 0xF4) {
            length = 4;
            cp = lead & 0x07;
            // F4 8F BF BF is U+10FFFF, the last code point.
            high = 0x8F;
        } else {
            // A stray continuation byte or a byte that can never lead a sequence costs one
            // replacement, and reading resumes at the next byte.
            out.push_back(kReplacement);
            ++i;
            continue;
        }
        // One replacement for the longest valid prefix of an incomplete sequence.
        size_t taken = 1;
        bool complete = true;
        for (; taken < length; ++taken) {
            if (i + taken >= bytes.size()) {
                complete = false;
                break;
            }
            const auto byte = static_cast<unsigned char>(bytes[i + taken]);
            const bool in_range = taken == 1 ? (byte >= low && byte <= high) : is_continuation(byte);
            if (!in_range) {
                complete = false;
                break;
            }
            cp = (cp << 6) | (byte & 0x3F);
        }
        if (complete)
            append_code_point(out, cp);
        else
            out.push_back(kReplacement);
        // The byte that broke a sequence is not counted in taken, so it is read again as a lead:
        // E2 82 41 gives U+FFFD and then A. Since taken is at least 1, the loop always moves on.
        i += taken;
    }
    return out;
}

std::string utf16_to_utf8(std::u16string_view text) {
    std::string out;
    // Exact for ASCII only; other units take up to three bytes each and may make the string grow.
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i];
        // A high surrogate counts only with a low one right after it. Alone or at the end of the
        // text it falls to the next branch, as does a low one without its high.
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            append_utf8(out, 0x10000 + ((unit - 0xD800) << 10) + (text[i + 1] - 0xDC00));
            ++i;
        } else if (unit >= 0xD800 && unit <= 0xDFFF) {
            append_utf8(out, kReplacement);
        } else {
            append_utf8(out, unit);
        }
    }
    return out;
}

// Widens each char by itself without decoding, so the bytes of a multi-byte sequence would come
// out as separate, wrong units.
std::u16string ascii(std::string_view plain) { return {plain.begin(), plain.end()}; }

std::u16string decimal(std::uint64_t value) { return ascii(std::to_string(value)); }

// Replaces units in place, so the result is as long as the input, which paths::comparable relies
// on.
std::u16string ascii_upper(std::u16string_view text) {
    std::u16string out(text);
    for (auto& unit : out)
        if (unit >= u'a' && unit <= u'z') unit = static_cast<char16_t>(unit - u'a' + u'A');
    return out;
}

}  // namespace text
