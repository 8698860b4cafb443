#pragma once
// Small helpers that turn a fuzzer's bytes into the cores' inputs.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace fuzz {

inline std::string_view bytes(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// The bytes as UTF-16 code units, two bytes each (little-endian), an odd last byte dropped.
inline std::u16string utf16(std::string_view raw) {
    std::u16string text(raw.size() / 2, u'\0');
    for (std::size_t i = 0; i < text.size(); ++i) {
        text[i] = static_cast<char16_t>(static_cast<std::uint8_t>(raw[2 * i]) |
                                        static_cast<std::uint8_t>(raw[2 * i + 1]) << 8);
    }
    return text;
}

// Stands in for the system's ANSI code page: each byte one character, as in Latin-1.
inline std::u16string latin1(std::string_view raw) { return {raw.begin(), raw.end()}; }

// Takes a 32-bit number off the front of the input (zero when it has run out).
inline std::int32_t take_int32(std::string_view& raw) {
    std::uint32_t value = 0;
    const std::size_t n = raw.size() < 4 ? raw.size() : 4;
    std::memcpy(&value, raw.data(), n);
    raw.remove_prefix(n);
    return static_cast<std::int32_t>(value);
}

// A property the code must keep: a failure ends the run as a crash, with the input saved.
inline void require(bool holds) {
    if (!holds) std::abort();
}

}  // namespace fuzz
