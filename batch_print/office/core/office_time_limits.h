#pragma once
// How long the tool waits for Word or Excel to answer one automation call before it gives the
// call up and ends the Office process that it started itself.
#include <cstdint>
#include <string_view>

namespace batch_print {

enum class OfficeCall {
    StartOrOpen,  // creating Word or Excel, opening a file: 2 minutes
    Print,        // printing a document or a workbook (long documents): 10 minutes
    Other,        // everything else, the shutdown included: 1 minute
};

// After this long the user is told which program the run waits for.
inline constexpr std::uint32_t kOfficeWaitNoticeMs = 5000;

// The limit in milliseconds, multiplied by scale (at least 1 ms).
std::uint32_t office_call_limit_ms(OfficeCall call, double scale);

// The scale from the text of GRAVELIN_OFFICE_TIMEOUT_SCALE: a positive decimal number such as
// "0.05" or "3"; 1 when the text is empty or not such a number.
double office_timeout_scale(std::string_view text);

}  // namespace batch_print
