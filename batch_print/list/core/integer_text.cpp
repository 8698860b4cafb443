#include "batch_print/list/core/integer_text.h"

#include <cstdint>

#include "common/utf.h"

namespace batch_print {

ConversionError::ConversionError(std::u16string_view text)
    : std::runtime_error("'" + text::utf16_to_utf8(text) + "' 不是有效的整数值") {}

ConversionError::ConversionError(std::u16string_view text, std::u16string_view file, size_t line_number)
    : std::runtime_error(text::utf16_to_utf8(file) + " 第 " + std::to_string(line_number) + " 行：'" +
                         text::utf16_to_utf8(text) + "' 不是有效的整数值") {}

int to_int32(std::u16string_view text) {
    size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) negative = text[i++] == u'-';
    if (i == text.size()) throw ConversionError(text);

    const std::int64_t limit = negative ? 2147483648LL : 2147483647LL;
    std::int64_t value = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < u'0' || text[i] > u'9') throw ConversionError(text);
        value = value * 10 + (text[i] - u'0');
        if (value > limit) throw ConversionError(text);
    }
    return static_cast<int>(negative ? -value : value);
}

}  // namespace batch_print
