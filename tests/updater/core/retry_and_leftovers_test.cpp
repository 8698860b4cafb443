/*
 * Checks the waits between retries and the recognition of names an update leaves beside a target.
 * Both are plain functions, tested through tables without touching a disk.
 */
#include <gtest/gtest.h>

#include <optional>

#include "common/utf.h"
#include "updater/core/leftover_names.h"
#include "updater/core/retry_schedule.h"

namespace {

TEST(RetryDelay, DoublesFromATenthOfASecondToOneSecondWithinTenSeconds) {
    struct Case {
        int failed_tries;
        std::uint32_t waited_ms;
        std::optional<std::uint32_t> delay;
    };
    // The wait is 100 ms doubled per failed try and held at 1000, given only if waited_ms plus the
    // wait stays within 10000: 9000 + 1000 passes, 9850 + 200 does not. The row with 4294967295
    // guards the sum, which in 32 bits would wrap to 199 and look allowed. Try 40 guards the
    // doubling against overflow.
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

TEST(UpdateLeftover, OnlyTheAsideAndBackupNamesOfAReplace) {
    struct Case {
        const char* name;
        bool leftover;
    };
    // A leftover needs a nonempty name, ".~", digits, a dash, then digits or "aside", and ".old"
    // at the very end. Each false row breaks one of these, so a user's own data.old is not taken
    // for a leftover.
    const Case cases[] = {
        {"Kestrow.exe.~412-aside.old", true},
        {"data.bin.~7-0.old", true},
        {"报告.dot.~123-12.old", true},
        {"a.~1-0.old", true},
        {"Kestrow.exe", false},
        {"data.bin.~7-0.tmp", false},
        {"data.old", false},
        {"data.bin.~-0.old", false},
        {"data.bin.~7-.old", false},
        {"data.bin.~7-x.old", false},
        {"data.bin.~7.old", false},
        {".~7-0.old", false},
        {"data.bin.~7-aside.older", false},
        {"data.bin~7-0.old", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(updater::is_update_leftover(text::utf8_to_utf16(c.name)), c.leftover) << c.name;
}

TEST(UpdateLeftover, NamesBesideATargetAreLeftoversOnlyAsBackups) {
    EXPECT_EQ(updater::name_beside(u"C:\\a\\Kestrow.exe", 412, u"aside", u".old"),
              u"C:\\a\\Kestrow.exe.~412-aside.old");
    // The largest 32-bit number has ten digits and must still be recognised.
    EXPECT_TRUE(updater::is_update_leftover(updater::name_beside(u"x.dll", 4294967295u, u"3", u".old")));
    EXPECT_FALSE(updater::is_update_leftover(updater::name_beside(u"x.dll", 9, u"0", u".tmp")));
}

}  // namespace
