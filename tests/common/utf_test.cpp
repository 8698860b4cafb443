#include "common/utf.h"

#include <gtest/gtest.h>

namespace {

TEST(Utf, RoundTripsChineseAndAstralText) {
    const std::u16string text = u"图片打印 \U0001F600";
    EXPECT_EQ(text::utf8_to_utf16(text::utf16_to_utf8(text)), text);
}

TEST(Utf, UnpairedSurrogateBecomesReplacementInUtf8) { EXPECT_EQ(text::utf16_to_utf8(u"a\xD800"), "a\xEF\xBF\xBD"); }

TEST(Utf, AsciiUpperChangesOnlyAToZ) { EXPECT_EQ(text::ascii_upper(u"gravelin.exe ä ß é"), u"GRAVELIN.EXE ä ß é"); }

TEST(Utf, DecimalWritesEveryDigit) {
    EXPECT_EQ(text::decimal(0), u"0");
    EXPECT_EQ(text::decimal(4294967296ULL), u"4294967296");
}

}  // namespace
