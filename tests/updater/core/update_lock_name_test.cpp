/*
 * Pins the names derived from a program folder: equal for spellings of one folder, different for
 * other folders, and fixed to exact values.
 */
#include "updater/core/update_lock_name.h"

#include <gtest/gtest.h>

namespace {

using updater::update_lock_name;

TEST(UpdateLockName, HashIsFnv1aOverTheCodeUnitsLowByteFirst) {
    // No input leaves the FNV-1a start value unchanged.
    EXPECT_EQ(updater::fnv1a_64(u""), 0xCBF29CE484222325u);
    EXPECT_EQ(updater::fnv1a_64(u"a"), 0x089BE207B544F1E4u);  // the bytes 61 00
    EXPECT_EQ(update_lock_name(u"C:\\APP\\"), u"Local\\Kestrow.Update.25DB5D8199CC05FD");
    // The folder is written differently here, yet the hash matches the line above; only the suffix
    // differs.
    EXPECT_EQ(updater::window_shown_event_name(u"C:/APP"), u"Local\\Kestrow.Update.25DB5D8199CC05FD.WindowShown");
}

TEST(UpdateLockName, EverySpellingOfTheSeparatorsGivesOneName) {
    for (const auto* folder : {u"C:\\APP", u"C:\\APP\\\\", u"C:/APP/", u"C:\\APP/"})
        EXPECT_EQ(update_lock_name(folder), update_lock_name(u"C:\\APP\\"));
}

TEST(UpdateLockName, OtherFoldersGetOtherNamesWithoutABackslashAfterTheNamespace) {
    const auto name = update_lock_name(u"C:\\APP\\");
    for (const auto* folder : {u"C:\\APP2\\", u"D:\\APP\\", u"C:\\APP\\SUB\\", u"C:\\程序\\"}) {
        const auto other = update_lock_name(folder);
        EXPECT_NE(other, name);
        EXPECT_EQ(other.size(), name.size());
        // "Local\" fills positions 0 to 5, so the search from 6 skips the one backslash that a
        // kernel object name may hold.
        EXPECT_EQ(other.find(u'\\', 6), std::u16string::npos);
    }
}

}  // namespace
