#include "common/path_comparison.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

struct SamePathCase {
    const char* name;
    const char16_t* first;
    const char16_t* second;
    bool same;
};

void PrintTo(const SamePathCase& c, std::ostream* os) { *os << c.name; }

class SamePath : public testing::TestWithParam<SamePathCase> {};

TEST_P(SamePath, ComparesAsWindowsComparesPaths) {
    const SamePathCase& c = GetParam();
    EXPECT_EQ(paths::same_path(c.first, c.second), c.same);
    EXPECT_EQ(paths::same_path(c.second, c.first), c.same);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SamePath,
    testing::Values(SamePathCase{"as_written", u"C:\\Docs\\a.doc", u"C:\\Docs\\a.doc", true},
                    SamePathCase{"either_case_of_a_to_z", u"C:\\Quillora\\Kestrow.exe", u"c:\\quillora\\KESTROW.exe",
                                 true},
                    SamePathCase{"either_separator", u"C:\\Docs\\a.doc", u"C:/Docs/a.doc", true},
                    SamePathCase{"a_run_of_separators_as_one", u"C:\\Docs\\\\a.doc", u"C:\\Docs/\\a.doc", true},
                    SamePathCase{"network_name", u"\\\\server\\share\\a.doc", u"//SERVER/share//a.doc", true},
                    SamePathCase{"network_name_is_not_a_root_folder", u"\\\\server\\a.doc", u"\\server\\a.doc", false},
                    SamePathCase{"chinese_names_as_written", u"D:\\文档\\报告.doc", u"d:\\文档\\报告.DOC", true},
                    // Letters beyond a to z compare as written.
                    SamePathCase{"letters_beyond_a_to_z", u"C:\\\u00E4.txt", u"C:\\\u00C4.txt", false},
                    SamePathCase{"trailing_space", u"C:\\Quillora\\a.exe", u"C:\\Quillora\\a.exe ", false},
                    SamePathCase{"other_extension", u"C:\\Docs\\a.doc", u"C:\\Docs\\a.docx", false},
                    SamePathCase{"other_folder", u"C:\\Docs\\a.doc", u"C:\\Doc\\a.doc", false},
                    SamePathCase{"other_chinese_name", u"D:\\文档\\报告.doc", u"D:\\文档\\报告1.doc", false},
                    SamePathCase{"empty", u"a.doc", u"", false}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(ComparablePath, KeepsTheLengthSoThatAPrefixStandsForThePrefix) {
    EXPECT_EQ(paths::comparable(u"c:/a\\b.txt"), u"C:\\A\\B.TXT");
    EXPECT_EQ(paths::comparable(u"c://a"), u"C:\\\\A");
}

TEST(LiesInsideFolder, OnlyStrictlyInsideTheFolder) {
    const std::u16string app = u"C:\\Program Files\\Quillora\\";
    EXPECT_TRUE(paths::lies_inside_folder(u"C:\\Program Files\\Quillora\\a.exe", app));
    EXPECT_TRUE(paths::lies_inside_folder(u"c:/program files/QUILLORA/sub/a.exe", app));
    EXPECT_FALSE(paths::lies_inside_folder(u"C:\\Program Files\\Quillora\\", app));
    EXPECT_FALSE(paths::lies_inside_folder(u"C:\\Program Files\\Quillora", app));
    EXPECT_FALSE(paths::lies_inside_folder(u"C:\\Program Files\\QuilloraX\\a.exe", app));
    EXPECT_FALSE(paths::lies_inside_folder(u"C:\\Program Files\\a.exe", app));
    // A folder without its trailing separator.
    EXPECT_FALSE(paths::lies_inside_folder(u"C:\\a.exe", u"C:\\Program Files\\Quillora"));
}

}  // namespace
