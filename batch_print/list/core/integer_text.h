#pragma once
// Numbers in the hand-off files and in fields: signed decimal 32-bit integers.
#include <stdexcept>
#include <string>
#include <string_view>

namespace batch_print {

// Raised for text that is not a signed decimal 32-bit integer; its text names the input.
class ConversionError : public std::runtime_error {
public:
    explicit ConversionError(std::u16string_view text);
    // The same, naming the file and line the text came from.
    ConversionError(std::u16string_view text, std::u16string_view file, size_t line_number);
};

// An optional sign and decimal digits, nothing else (no blanks); overflow does not convert.
int to_int32(std::u16string_view text);

}  // namespace batch_print
