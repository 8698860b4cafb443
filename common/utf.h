#pragma once
// Conversions between UTF-8, UTF-16 and plain ASCII folding. Invalid input becomes U+FFFD.
#include <cstdint>
#include <string>
#include <string_view>

namespace text {

std::u16string utf8_to_utf16(std::string_view bytes);
std::string utf16_to_utf8(std::u16string_view text);
std::u16string ascii(std::string_view plain);  // for literals that are plain ASCII

// A count in decimal digits, as the records and texts show it.
std::u16string decimal(std::uint64_t value);

// Upper-cases a to z only; every other code unit stays as it is.
std::u16string ascii_upper(std::u16string_view text);

}  // namespace text
