#include "updater/retries/core/retry_schedule.h"

#include <algorithm>

namespace updater {

std::optional<std::uint32_t> retry_delay(int failed_tries, std::uint32_t waited_ms) {
    if (failed_tries < 1) return std::nullopt;
    const int doublings = std::min(failed_tries - 1, 16);
    const std::uint32_t delay = std::min(kFirstRetryDelayMs << doublings, kLongestRetryDelayMs);
    if (waited_ms > kRetryBudgetMs || delay > kRetryBudgetMs - waited_ms) return std::nullopt;
    return delay;
}

}  // namespace updater
