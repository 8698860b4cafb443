#include "updater/retries/core/retry_schedule.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

TEST(RetryDelay, DoublesFromATenthOfASecondToOneSecondWithinTenSeconds) {
    struct Case {
        int failed_tries;
        std::uint32_t waited_ms;
        std::optional<std::uint32_t> delay;
    };
    const Case cases[] = {
        {.failed_tries = 1, .waited_ms = 0, .delay = 100},
        {.failed_tries = 2, .waited_ms = 100, .delay = 200},
        {.failed_tries = 3, .waited_ms = 300, .delay = 400},
        {.failed_tries = 4, .waited_ms = 700, .delay = 800},
        {.failed_tries = 5, .waited_ms = 1500, .delay = 1000},
        {.failed_tries = 40, .waited_ms = 8500, .delay = 1000},
        {.failed_tries = 13, .waited_ms = 9500, .delay = std::nullopt},
        {.failed_tries = 13, .waited_ms = 9000, .delay = 1000},
        {.failed_tries = 2, .waited_ms = 9850, .delay = std::nullopt},
        {.failed_tries = 2, .waited_ms = 4294967295u, .delay = std::nullopt},
        {.failed_tries = 0, .waited_ms = 0, .delay = std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(updater::retry_delay(c.failed_tries, c.waited_ms), c.delay) << c.failed_tries;
}

}  // namespace
