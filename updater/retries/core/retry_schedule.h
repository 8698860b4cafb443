#pragma once
// How long the update waits before it tries a refused file step again (a replace, the index's
// read). Right after the suite's programs are stopped, or while a virus scanner reads a new file,
// Windows refuses such a step for a few seconds; a later try then succeeds.
#include <cstdint>
#include <optional>

namespace updater {

inline constexpr std::uint32_t kFirstRetryDelayMs = 100;
inline constexpr std::uint32_t kLongestRetryDelayMs = 1000;
inline constexpr std::uint32_t kRetryBudgetMs = 10000;  // all waits of one file together

// The wait before the next try, after failed_tries tries that have waited waited_ms in all:
// 100 ms doubling up to 1 s; nothing once the next wait would pass the budget.
std::optional<std::uint32_t> retry_delay(int failed_tries, std::uint32_t waited_ms);

}  // namespace updater
