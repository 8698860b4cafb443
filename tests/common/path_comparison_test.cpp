#include "common/path_comparison.h"

#include <gtest/gtest.h>

namespace {

TEST(SamePath, EitherSeparatorAndEitherCaseOfAToZ) {
    EXPECT_TRUE(paths::same_path(u"C:\\Quillora\\Kestrow.exe", u"c:/quillora/KESTROW.exe"));
    EXPECT_FALSE(paths::same_path(u"C:\\Quillora\\a.exe", u"C:\\Quillora\\a.exe "));
    // Letters beyond a to z compare as written.
    EXPECT_FALSE(paths::same_path(u"C:\\\u00E4.txt", u"C:\\\u00C4.txt"));
    EXPECT_EQ(paths::comparable(u"c:/a\\b.txt"), u"C:\\A\\B.TXT");
}

TEST(LiesInsideFolder, OnlyStrictlyInsideTheFolder) {
    const std::u16string app = u"C:\\Program Files\\Quillora\\";
    EXPECT_TRUE(paths::lies_inside_folder(u"C:\\Program Files\\Quillora\\a.exe", app));
    EXPECT_TRUE(paths::lies_inside_folder(u"c:/program files/QUILLORA/sub/a.exe", app));
    EXPECT_FALSE(paths::lies_inside_folder(u"C:\\Program Files\\Quillora\\", app));
    EXPECT_FALSE(paths::lies_inside_folder(u"C:\\Program Files\\Quillora", app));
    EXPECT_FALSE(paths::lies_inside_folder(u"C:\\Program Files\\QuilloraX\\a.exe", app));
    EXPECT_FALSE(paths::lies_inside_folder(u"C:\\Program Files\\a.exe", app));
    EXPECT_FALSE(paths::lies_inside_folder(u"C:\\a.exe", u"C:\\Program Files\\Quillora"));  // no separator
}

}  // namespace
