/*
 * Joins the converters of common/utf.h to std::wstring through wide and u16.
 */
#include "wide.h"

#include "common/utf.h"

namespace win32 {

std::wstring from_utf8(std::string_view text) { return wide(text::utf8_to_utf16(text)); }
std::string to_utf8(std::wstring_view text) { return text::utf16_to_utf8(u16(text)); }

}  // namespace win32
