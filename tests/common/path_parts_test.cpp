#include "common/path_parts.h"

#include <gtest/gtest.h>

#include "common/utf.h"

namespace {

TEST(PathParts, FileNameIsTheLastPartOfThePath) {
    struct Case {
        const char16_t* path;
        const char16_t* name;
    };
    const Case cases[] = {{u"C:\\PROGRA~2\\MICROS~1\\Office16\\WINWORD.EXE", u"WINWORD.EXE"},
                          {u"C:/Office/EXCEL.EXE", u"EXCEL.EXE"},
                          {u"WordStandIn.exe", u"WordStandIn.exe"},
                          {u"C:\\folder\\", u""},
                          {u"", u""}};
    for (const Case& c : cases) EXPECT_EQ(paths::file_name(c.path), c.name) << text::utf16_to_utf8(c.path);
}

}  // namespace
