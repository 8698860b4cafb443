#include "updater/index/core/path_confinement.h"

#include <gtest/gtest.h>

#include "common/utf.h"

namespace {

struct PathCase {
    const char* path;  // UTF-8 for readable test names
    bool confined;
};

void PrintTo(const PathCase& c, std::ostream* out) { *out << '"' << c.path << '"'; }

class ConfinedRelativePath : public testing::TestWithParam<PathCase> {};

TEST_P(ConfinedRelativePath, Decides) {
    EXPECT_EQ(updater::is_confined_relative_path(text::utf8_to_utf16(GetParam().path)), GetParam().confined);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, ConfinedRelativePath,
    testing::Values(
        // files under the program folder
        PathCase{"Scrivane.exe", true}, PathCase{"sub\\Notes.txt", true}, PathCase{"sub/Notes.txt", true},
        PathCase{"模板\\报告.dot", true}, PathCase{".\\a.txt", true}, PathCase{"a..b.txt", true}, PathCase{"..a", true},
        PathCase{"CONFIG.SYS", true}, PathCase{"COM10.txt", true}, PathCase{"sub\\console.log", true},
        // refused
        PathCase{"", false}, PathCase{"..\\outside.txt", false}, PathCase{"../outside.txt", false},
        PathCase{"sub\\..\\..\\outside.txt", false}, PathCase{"sub/../a.txt", false}, PathCase{"sub\\..", false},
        PathCase{"... \\x", false}, PathCase{". .\\x", false}, PathCase{"\\Windows\\x.dll", false},
        PathCase{"/etc/x", false}, PathCase{"\\\\server\\share\\x", false}, PathCase{"\\\\?\\C:\\x", false},
        PathCase{"C:\\Windows\\x.dll", false}, PathCase{"C:x.dll", false}, PathCase{"a.txt:stream", false},
        PathCase{"NUL", false}, PathCase{"nul.txt", false}, PathCase{"sub\\CON", false}, PathCase{"Aux .log", false},
        PathCase{"COM1", false}, PathCase{"lpt9.dat", false}, PathCase{"COM\u00B9", false}, PathCase{"CONOUT$", false},
        PathCase{"PRN\\x.txt", false}, PathCase{"a\x01.txt", false}, PathCase{"sub\\a\x1F.txt", false},
        PathCase{"a\r", false}, PathCase{"a.txt\x7F", true}));

TEST(ConfinedRelativePathNul, NulInsideThePathIsRefused) {
    EXPECT_FALSE(updater::is_confined_relative_path(std::u16string(u"a\0..\\..\\x.dll", 11)));
    EXPECT_FALSE(updater::is_confined_relative_path(std::u16string(u"a.txt\0", 6)));
}

}  // namespace
