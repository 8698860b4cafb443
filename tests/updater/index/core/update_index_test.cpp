#include "updater/index/core/update_index.h"

#include <gtest/gtest.h>

namespace {

using updater::update_item;

struct LineCase {
    std::u16string line;
    std::u16string path;
};

void PrintTo(const LineCase& c, std::ostream* out) { *out << testing::PrintToString(c.line); }

class UpdateItemPath : public testing::TestWithParam<LineCase> {};

TEST_P(UpdateItemPath, IsTheTextBeforeTheFirstTab) { EXPECT_EQ(update_item(GetParam().line).path, GetParam().path); }

INSTANTIATE_TEST_SUITE_P(Lines, UpdateItemPath,
                         testing::Values(LineCase{u"Scrivane.exe\t1.2.0\t2024", u"Scrivane.exe"},
                                         LineCase{u"模板\\报告.dot\tx", u"模板\\报告.dot"},
                                         LineCase{u"a b.txt\t", u"a b.txt"}, LineCase{u"\tonly fields", u""},
                                         LineCase{u"Scrivane.exe", u""},  // no tab: no path
                                         LineCase{u"", u""}));

TEST(UpdateItems, OneItemPerLineInOrder) {
    const auto items = updater::update_items({u"b.txt\t1", u"no tab", u"sub\\a.txt\t2"});
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].path, u"b.txt");
    EXPECT_EQ(items[1].path, u"");
    EXPECT_EQ(items[2].path, u"sub\\a.txt");
}

}  // namespace
