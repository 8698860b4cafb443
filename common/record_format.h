#pragma once
// The programs' records (KestrowUpdateLog.txt, GravelinPrintLog.txt): text files of
// tab-separated lines in UTF-8 with a byte-order mark, that never grow past a fixed size.
// This part decides the bytes; win32/record_appending.h writes them.
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace record {

inline constexpr std::size_t kSizeLimit = std::size_t{1} << 20;  // 1 MiB, byte-order mark included
inline constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

struct LocalTime {
    int year = 0;
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
};

// "2026-12-15 09:05:03".
std::u16string time_stamp(const LocalTime& time);

// One line in UTF-8, ending in CR LF: the fields joined by tabs; a tab, CR or LF inside a
// field becomes a space, so every line reads back as the same number of fields.
std::string line(std::initializer_list<std::u16string_view> fields);
std::string line(const std::vector<std::u16string>& fields);

// True when appending line_size bytes to a record of record_size bytes would pass the limit.
bool must_trim(std::uint64_t record_size, std::size_t line_size, std::size_t limit = kSizeLimit);

// The whole record after appending new_line, within the limit: the byte-order mark, the newer
// part of the old lines (the older half dropped at a line start, as often as needed), then
// new_line. A line longer than the limit by itself is cut at a character and keeps its CR LF.
std::string trimmed(std::string_view record, std::string_view new_line, std::size_t limit = kSizeLimit);

}  // namespace record
