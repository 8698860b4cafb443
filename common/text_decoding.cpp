#include "text_decoding.h"

#include "utf.h"

namespace text {
namespace {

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

// Hands each line of the text to visit, without its line end. CR LF, LF and CR end a line;
// a final line end adds no empty line.
template <typename Char, typename Visit>
void for_each_line(std::basic_string_view<Char> text, Visit visit) {
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != Char('\r') && text[i] != Char('\n')) continue;
        visit(text.substr(start, i - start));
        if (text[i] == Char('\r') && i + 1 < text.size() && text[i + 1] == Char('\n')) ++i;
        start = i + 1;
    }
    if (start < text.size()) visit(text.substr(start));
}

// The lines converted one by one, in a vector sized for them beforehand.
template <typename Char, typename Convert>
std::vector<std::u16string> convert_lines(std::basic_string_view<Char> text, Convert convert) {
    size_t count = 0;
    for_each_line(text, [&count](std::basic_string_view<Char>) { ++count; });
    std::vector<std::u16string> lines;
    lines.reserve(count);
    for_each_line(text, [&](std::basic_string_view<Char> line) { lines.push_back(convert(line)); });
    return lines;
}

}  // namespace

std::u16string decode_text(std::string_view bytes, const AnsiDecoder& decode_ansi) {
    if (starts_with(bytes, "\xEF\xBB\xBF")) return utf8_to_utf16(bytes.substr(3));
    if (starts_with(bytes, "\xFF\xFE")) return decode_utf16(bytes.substr(2), false);
    if (starts_with(bytes, "\xFE\xFF")) return decode_utf16(bytes.substr(2), true);
    return decode_ansi(bytes);
}

std::vector<std::u16string> split_lines(std::u16string_view text) {
    return convert_lines(text, [](std::u16string_view line) { return std::u16string(line); });
}

// Line ends are plain ASCII bytes that never occur inside a UTF-8 sequence, and an incomplete
// sequence cut short by a line end decodes as it does at the end of a line.
std::vector<std::u16string> decode_lines(std::string_view bytes, const AnsiDecoder& decode_ansi) {
    if (starts_with(bytes, "\xEF\xBB\xBF")) return convert_lines(bytes.substr(3), utf8_to_utf16);
    return split_lines(decode_text(bytes, decode_ansi));
}

}  // namespace text
