#include "updater/lock/core/update_lock_name.h"

#include <gtest/gtest.h>

namespace {

using updater::update_lock_name;

TEST(UpdateLockName, HashIsFnv1aOverTheCodeUnitsLowByteFirst) {
    EXPECT_EQ(updater::fnv1a_64(u""), 0xCBF29CE484222325u);
    EXPECT_EQ(updater::fnv1a_64(u"a"), 0x089BE207B544F1E4u);  // the bytes 61 00
    EXPECT_EQ(update_lock_name(u"C:\\APP\\"), u"Global\\Kestrow.Update.25DB5D8199CC05FD");
    EXPECT_EQ(updater::session_lock_name(u"C:\\APP\\"), u"Local\\Kestrow.Update.25DB5D8199CC05FD");
    EXPECT_EQ(updater::window_shown_event_name(u"C:\\APP\\"), u"Global\\Kestrow.Update.25DB5D8199CC05FD.WindowShown");
    EXPECT_EQ(updater::logon_entry_name(u"C:\\APP\\"), u"Kestrow.Recovery.25DB5D8199CC05FD");
}

TEST(UpdateLockName, FolderKeysOfAnIdentityOrOfEverySpellingOfTheSeparators) {
    EXPECT_EQ(updater::folder_identity_key(0x43000000, 0xA7400A), u"VOLUME 43000000 FILE 0000000000A7400A");
    EXPECT_EQ(updater::folder_identity_key(0xFFFFFFFF, 0xFEDCBA9876543210), u"VOLUME FFFFFFFF FILE FEDCBA9876543210");
    for (const auto* folder : {u"C:\\APP", u"C:\\APP\\\\", u"C:/APP/", u"C:\\APP/"})
        EXPECT_EQ(updater::folder_key(folder), u"C:\\APP\\");
}

TEST(UpdateLockName, OtherKeysGetOtherNamesWithoutABackslashAfterTheNamespace) {
    const auto name = update_lock_name(u"C:\\APP\\");
    for (const auto* key :
         {u"C:\\APP2\\", u"D:\\APP\\", u"C:\\APP\\SUB\\", u"C:\\程序\\", u"VOLUME 00000000 FILE 0000000000000001"}) {
        const auto other = update_lock_name(key);
        EXPECT_NE(other, name);
        EXPECT_EQ(other.size(), name.size());
        EXPECT_EQ(other.find(u'\\', 7), std::u16string::npos);
    }
}

}  // namespace
