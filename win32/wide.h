#pragma once
// The cores speak std::u16string; on Windows wchar_t is the same UTF-16 code unit,
// so crossing the boundary is a cast, not a conversion.
#include <string>
#include <string_view>

static_assert(sizeof(wchar_t) == sizeof(char16_t), "Windows wchar_t is UTF-16");

namespace win32 {

inline std::wstring wide(std::u16string_view text) {
    return {reinterpret_cast<const wchar_t*>(text.data()), text.size()};
}
inline std::u16string u16(std::wstring_view text) {
    return {reinterpret_cast<const char16_t*>(text.data()), text.size()};
}

// Exception texts are UTF-8 inside the program.
std::wstring from_utf8(std::string_view text);
std::string to_utf8(std::wstring_view text);

}  // namespace win32
