/*
 * Turns the kind of call and the user's scale into a wait limit that is never zero and always fits
 * 32 bits.
 */
#include "batch_print/office/core/office_time_limits.h"

#include <charconv>
#include <cmath>

namespace batch_print {

std::uint32_t office_call_limit_ms(OfficeCall call, double scale) {
    double limit = 60000;
    if (call == OfficeCall::StartOrOpen) limit = 120000;
    if (call == OfficeCall::Print) limit = 600000;
    const double scaled = std::ceil(limit * scale);
    // Negated so that NaN gives 1 too, as a zero or negative scale does.
    if (!(scaled >= 1)) return 1;
    // Capped before the cast, which is undefined for a double out of range.
    if (scaled > 0xFFFFFFF0u) return 0xFFFFFFF0u;  // beyond 49 days: no bound worth the name
    return static_cast<std::uint32_t>(scaled);
}

double office_timeout_scale(std::string_view text) {
    double scale = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), scale);
    // The whole text must be the number ("3s" gives 1); from_chars also accepts "inf" and "nan".
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(scale) || scale <= 0) return 1;
    return scale;
}

}  // namespace batch_print
