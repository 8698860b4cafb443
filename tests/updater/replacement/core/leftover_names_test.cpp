#include "updater/replacement/core/leftover_names.h"

#include <gtest/gtest.h>

#include "common/utf.h"

namespace {

TEST(UpdateLeftover, OnlyTheAsideAndBackupNamesOfAReplace) {
    struct Case {
        const char* name;
        bool leftover;
    };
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
    EXPECT_TRUE(updater::is_update_leftover(updater::name_beside(u"x.dll", 4294967295u, u"3", u".old")));
    EXPECT_FALSE(updater::is_update_leftover(updater::name_beside(u"x.dll", 9, u"0", u".tmp")));
}

}  // namespace
