// Number conversion against a plain reference: a sign, digits only, and inside 32 bits.
#include <climits>

#include "batch_print/list/core/integer_text.h"
#include "fuzz/fuzz_input.h"

namespace {

// The reference: accepted exactly when the text is [+-]?[0-9]+ and the value fits.
bool reference(std::u16string_view text, long long& value) {
    std::size_t i = !text.empty() && (text[0] == u'+' || text[0] == u'-') ? 1 : 0;
    if (i == text.size()) return false;
    const bool negative = text[0] == u'-';
    long long magnitude = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < u'0' || text[i] > u'9') return false;
        magnitude = magnitude * 10 + (text[i] - u'0');
        if (magnitude > 1LL + INT_MAX) return false;
    }
    value = negative ? -magnitude : magnitude;
    return value >= INT_MIN && value <= INT_MAX;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Mostly ASCII: each byte one character, so digits and signs are common.
    const std::u16string text = fuzz::latin1(fuzz::bytes(data, size));
    long long expected = 0;
    const bool accepted = reference(text, expected);
    try {
        const int value = batch_print::to_int32(text);
        fuzz::require(accepted && value == expected);
    } catch (const batch_print::ConversionError&) {
        fuzz::require(!accepted);
    }
    return 0;
}
