/*
 * Builds tab-separated UTF-8 record lines and keeps a record within a byte limit by giving up its
 * oldest lines. A caller forms a line, asks must_trim whether appending it would pass the limit,
 * and if so takes the whole new content from trimmed. Nothing here touches a file or keeps state
 * between calls.
 */
#include "record_format.h"

#include <cstdio>

#include "utf.h"

namespace record {
namespace {

std::u16string two_digits(int value) {
    char digits[8];
    std::snprintf(digits, sizeof digits, "%02d", value);
    return text::ascii(digits);
}

std::string_view without_mark(std::string_view bytes) {
    return bytes.starts_with(kByteOrderMark) ? bytes.substr(kByteOrderMark.size()) : bytes;
}

// The lines from the first line start at or after the middle; nothing when there is none.
std::string_view newer_half(std::string_view lines) {
    // Searching from one byte before the middle keeps a line that starts exactly there: in
    // "aa\nbb\n" the middle is 3, the break at 2 is found and "bb\n" stays. The result is always
    // shorter than non-empty input, so trimmed's loop ends.
    const std::size_t middle = lines.size() / 2;
    const auto line_end = lines.find('\n', middle > 0 ? middle - 1 : 0);
    return line_end == std::string_view::npos ? std::string_view{} : lines.substr(line_end + 1);
}

bool is_utf8_continuation(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

// A line that alone passes the room it has: cut before a whole character, CR LF kept.
std::string cut_to_fit(std::string_view new_line, std::size_t room) {
    constexpr std::string_view kLineEnd = "\r\n";
    if (new_line.size() <= room) return std::string(new_line);
    if (room < kLineEnd.size()) return {};
    // With room 6, "ab€\r\n" (7 bytes) starts at length 4, inside the three-byte sign, and steps
    // back to 2, giving "ab\r\n".
    std::size_t length = room - kLineEnd.size();
    while (length > 0 && is_utf8_continuation(new_line[length])) --length;
    return std::string(new_line.substr(0, length)) + std::string(kLineEnd);
}

template <typename Fields>
std::string joined(const Fields& fields) {
    std::u16string joined_fields;
    // A flag, not a test for empty text, so an empty first field still gets its tab.
    bool first = true;
    for (const std::u16string_view field : fields) {
        if (!first) joined_fields.push_back(u'\t');
        first = false;
        for (const char16_t c : field) joined_fields.push_back(c == u'\t' || c == u'\r' || c == u'\n' ? u' ' : c);
    }
    return text::utf16_to_utf8(joined_fields) + "\r\n";
}

}  // namespace

std::u16string time_stamp(const LocalTime& time) {
    char year[16];
    std::snprintf(year, sizeof year, "%04d", time.year);
    return text::ascii(year) + u"-" + two_digits(time.month) + u"-" + two_digits(time.day) + u" " +
           two_digits(time.hour) + u":" + two_digits(time.minute) + u":" + two_digits(time.second);
}

std::string line(std::initializer_list<std::u16string_view> fields) { return joined(fields); }
std::string line(const std::vector<std::u16string>& fields) { return joined(fields); }

bool must_trim(std::uint64_t record_size, std::size_t line_size, std::size_t limit) {
    // Exactly reaching the limit is allowed: 90 + 10 against 100 needs no trimming.
    return record_size + line_size > limit;
}

std::string trimmed(std::string_view record, std::string_view new_line, std::size_t limit) {
    // Avoids unsigned wrap-around: a limit below the mark's size gives room 0, and the mark alone
    // is returned.
    const std::size_t room = limit > kByteOrderMark.size() ? limit - kByteOrderMark.size() : 0;
    std::string_view kept = without_mark(record);
    while (!kept.empty() && kept.size() + new_line.size() > room) kept = newer_half(kept);
    std::string result(kByteOrderMark);
    result += kept;
    result += cut_to_fit(new_line, room);
    return result;
}

}  // namespace record
