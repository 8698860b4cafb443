#pragma once
// The copies dialog's rules: which count is accepted, and which typed characters reach the field.
#include <string>
#include <string_view>

namespace batch_print {

inline constexpr std::u16string_view kNegativeCountMessage = u"请输入正确的打印份数！";
inline constexpr std::u16string_view kTooManyCopiesMessage = u"最大打印份数不能超过9999份";
inline constexpr int kMaxCopies = 9999;

struct CountCheck {
    bool accepted = false;
    int count = 0;
    std::u16string message;  // why it was rejected; empty when accepted
};

// An empty field first becomes "1" (the field itself is changed). Accepts 0 to 9999.
// Raises ConversionError when the field is not an integer.
CountCheck check_copies_field(std::u16string& field);

// Backspace and the digits 0 to 9 pass; every other typed character is discarded.
bool copies_key_allowed(char16_t typed);

}  // namespace batch_print
