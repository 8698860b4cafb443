/*
 * Turns the raw bytes of a text file into UTF-16 and cuts text into lines. decode_text looks for a
 * byte-order mark, drops it and picks the matching decoder; bytes without one go whole to the
 * caller's decode_ansi. split_lines takes text that is already decoded, so it comes second.
 */
#include "text_file.h"

#include "utf.h"

namespace text {
namespace {

// substr clamps to the length of bytes, so input shorter than the mark compares unequal instead of
// throwing.
bool starts_with(std::string_view bytes, std::string_view mark) { return bytes.substr(0, mark.size()) == mark; }

// UTF-16 code units from byte pairs; a dangling odd byte and unpaired surrogates become U+FFFD.
std::u16string decode_utf16(std::string_view bytes, bool big_endian) {
    std::u16string units;
    units.reserve(bytes.size() / 2 + 1);
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const auto first = static_cast<unsigned char>(bytes[i]);
        const auto second = static_cast<unsigned char>(bytes[i + 1]);
        units.push_back(big_endian ? static_cast<char16_t>(first << 8 | second)
                                   : static_cast<char16_t>(second << 8 | first));
    }
    if (bytes.size() % 2 != 0) units.push_back(0xFFFD);

    // A high unit followed by a low one is stepped over as a pair: D83D DE00 stays, while D83D
    // 0041 becomes FFFD 0041.
    for (size_t i = 0; i < units.size(); ++i) {
        const bool high = units[i] >= 0xD800 && units[i] <= 0xDBFF;
        const bool low = units[i] >= 0xDC00 && units[i] <= 0xDFFF;
        if (high && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
            ++i;
        } else if (high || low) {
            units[i] = 0xFFFD;
        }
    }
    return units;
}

}  // namespace

std::u16string decode_text(std::string_view bytes, const AnsiDecoder& decode_ansi) {
    if (starts_with(bytes, "\xEF\xBB\xBF")) return utf8_to_utf16(bytes.substr(3));
    if (starts_with(bytes, "\xFF\xFE")) return decode_utf16(bytes.substr(2), false);
    if (starts_with(bytes, "\xFE\xFF")) return decode_utf16(bytes.substr(2), true);
    return decode_ansi(bytes);
}

std::vector<std::u16string> split_lines(std::u16string_view text) {
    std::vector<std::u16string> lines;
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != u'\r' && text[i] != u'\n') continue;
        lines.emplace_back(text.substr(start, i - start));
        // Without this step the LF of a CR LF would end a second, empty line.
        if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
        start = i + 1;
    }
    if (start < text.size()) lines.emplace_back(text.substr(start));
    return lines;
}

}  // namespace text
