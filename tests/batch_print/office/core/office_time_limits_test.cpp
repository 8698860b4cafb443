/*
 * Checks how long an Office call may take and how the text of a variable becomes the factor that
 * stretches or shortens these limits.
 */
#include "batch_print/office/core/office_time_limits.h"

#include <gtest/gtest.h>

namespace {

using batch_print::OfficeCall;

TEST(OfficeCallLimits, TwoMinutesToStartOrOpenTenToPrintOneForTheRestScaled) {
    struct Case {
        OfficeCall call;
        double scale;
        std::uint32_t limit_ms;
    };
    // The scaled limit is held in range: 60000 ms times 1e-9 would round to 0 and becomes 1, and
    // 600000 ms times 1e9 stops at 0xFFFFFFF0, below the value Win32 takes as INFINITE.
    const Case cases[] = {
        {OfficeCall::StartOrOpen, 1, 120000},  {OfficeCall::Print, 1, 600000},   {OfficeCall::Other, 1, 60000},
        {OfficeCall::StartOrOpen, 0.05, 6000}, {OfficeCall::Print, 0.05, 30000}, {OfficeCall::Other, 0.05, 3000},
        {OfficeCall::Other, 3, 180000},        {OfficeCall::Other, 1e-9, 1},     {OfficeCall::Print, 1e9, 0xFFFFFFF0u},
    };
    for (const Case& c : cases) EXPECT_EQ(batch_print::office_call_limit_ms(c.call, c.scale), c.limit_ms) << c.scale;
}

TEST(OfficeCallLimits, ScaleFromTheVariablesText) {
    struct Case {
        const char* text;
        double scale;
    };
    // Text that is not wholly a positive, finite number gives 1, even with a leading space or a
    // trailing letter.
    const Case cases[] = {{"", 1},    {"1", 1},    {"0.05", 0.05}, {"3", 3},   {"2.5", 2.5}, {"0", 1},       {"-2", 1},
                          {"abc", 1}, {"1.5x", 1}, {" 2", 1},      {"nan", 1}, {"inf", 1},   {"1e-3", 0.001}};
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(batch_print::office_timeout_scale(c.text), c.scale) << c.text;
}

}  // namespace
