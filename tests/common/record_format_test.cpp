/*
 * Pins down the text format of a record and the way it is kept within its size limit. The tests
 * follow the path of an append: a line is built from fields, must_trim decides whether it would
 * overflow, and trimmed then returns the shortened record with the new line at its end. Expected
 * values are exact bytes, so encoding and line ends are checked too.
 */
#include "common/record_format.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The UTF-8 byte order mark. Its three bytes count towards the limit, which is why the limits
// below are written as 3 + n.
const std::string kMark = "\xEF\xBB\xBF";

TEST(RecordLine, JoinsFieldsWithTabsAndEndsWithCrLf) {
    struct Case {
        std::initializer_list<std::u16string_view> fields;
        std::string expected;
    };
    // Tabs, CRs and LFs inside a field would break the format, so each becomes one space:
    // "line\r\nbreak" gets two. Empty fields keep their tab, and no fields at all still give a
    // line end.
    const Case cases[] = {
        {.fields = {u"start", u"C:\\Quillora\\", u"3"}, .expected = "start\tC:\\Quillora\\\t3\r\n"},
        {.fields = {u"更新完成!"}, .expected = "\xE6\x9B\xB4\xE6\x96\xB0\xE5\xAE\x8C\xE6\x88\x90!\r\n"},
        {.fields = {u"a\tb", u"line\r\nbreak", u"\n"}, .expected = "a b\tline  break\t \r\n"},
        {.fields = {u"", u""}, .expected = "\t\r\n"},
        {.fields = {}, .expected = "\r\n"},
    };
    for (const auto& c : cases) EXPECT_EQ(record::line(c.fields), c.expected);
    EXPECT_EQ(record::line(std::vector<std::u16string>{u"x\ty", u"z"}), "x y\tz\r\n");
}

TEST(RecordTimeStamp, IsZeroPaddedDateAndTime) {
    EXPECT_EQ(record::time_stamp({.year = 2026, .month = 1, .day = 5, .hour = 9, .minute = 3, .second = 7}),
              u"2026-01-05 09:03:07");
    EXPECT_EQ(record::time_stamp({.year = 999, .month = 12, .day = 31, .hour = 23, .minute = 59, .second = 59}),
              u"0999-12-31 23:59:59");
}

TEST(RecordMustTrim, OnlyWhenTheAppendWouldPassTheLimit) {
    EXPECT_FALSE(record::must_trim(0, 100));
    // Reaching the limit exactly is allowed: a size of limit - 10 takes 10 more bytes but not 11.
    EXPECT_FALSE(record::must_trim(record::kSizeLimit - 10, 10));
    EXPECT_TRUE(record::must_trim(record::kSizeLimit - 10, 11));
    // The low 32 bits of this size are zero, so a size cut to 32 bits would wrongly answer false.
    EXPECT_TRUE(record::must_trim(std::uint64_t{1} << 40, 1));
}

// Records of numbered lines "L01\r\n" .. (5 bytes each) after the mark.
std::string numbered_lines(int first, int last) {
    std::string lines;
    // The five-byte width holds for numbers 1 to 99.
    for (int i = first; i <= last; ++i) lines += (i < 10 ? "L0" : "L") + std::to_string(i) + "\r\n";
    return lines;
}

TEST(RecordTrimmed, DropsTheOlderHalfAtALineStartAndStaysWithinTheLimit) {
    struct Case {
        const char* name;
        std::string record;
        std::string new_line;
        std::size_t limit;
        std::string expected;
    };
    // In the first case 50 bytes of lines plus 5 exceed 50, so half go and L06 to L10 remain. In
    // the third, a 30-byte line leaves room for 10 of 40, so 80 bytes shrink to 40, 20 and then
    // 10. In the last, 8 bytes less CR LF leave 6 for text: "ab" and one three-byte character take
    // 5, a second would not fit, and no old line survives.
    const Case cases[] = {
        {.name = "older half of ten lines dropped",
         .record = kMark + numbered_lines(1, 10),
         .new_line = "NEW\r\n",
         .limit = 3 + 50,
         .expected = kMark + numbered_lines(6, 10) + "NEW\r\n"},
        {.name = "cut in the middle of a line keeps the whole next line",
         .record = kMark + "long first line\r\nL02\r\nL03\r\n",
         .new_line = "NEW\r\n",
         .limit = 3 + 27,
         .expected = kMark + "L02\r\nL03\r\nNEW\r\n"},
        {.name = "halved again until the line fits",
         .record = kMark + numbered_lines(1, 16),
         .new_line = std::string(28, 'x') + "\r\n",
         .limit = 3 + 40,
         .expected = kMark + numbered_lines(15, 16) + std::string(28, 'x') + "\r\n"},
        {.name = "a record without its mark gets one",
         .record = numbered_lines(1, 4),
         .new_line = "NEW\r\n",
         .limit = 3 + 20,
         .expected = kMark + numbered_lines(3, 4) + "NEW\r\n"},
        {.name = "a line longer than the limit is cut at a character, CR LF kept",
         .record = kMark + numbered_lines(1, 2),
         .new_line = "ab\xE6\x9B\xB4\xE6\x96\xB0\r\n",
         .limit = 3 + 8,
         .expected = kMark + "ab\xE6\x9B\xB4\r\n"},
    };
    for (const auto& c : cases) {
        const std::string result = record::trimmed(c.record, c.new_line, c.limit);
        EXPECT_EQ(result, c.expected) << c.name;
        EXPECT_LE(result.size(), c.limit) << c.name;
    }
}

TEST(RecordTrimmed, AFullMegabyteRecordTakesALineAndStaysUnderTheLimit) {
    std::string record = kMark;
    // Stops at limit - 100 or just above, so the 100 added in the check below reaches the limit
    // and any new line passes it.
    for (int i = 0; record.size() < record::kSizeLimit - 100; ++i) record += "line " + std::to_string(i) + "\tok\r\n";
    const std::string new_line = record::line({u"end", u"completed"});
    ASSERT_TRUE(record::must_trim(record.size() + 100, new_line.size()));
    const std::string result = record::trimmed(record + std::string(97, 'y') + "\r\n", new_line);
    EXPECT_LE(result.size(), record::kSizeLimit);
    // One halving is enough here; a second would leave about a quarter and fail this bound.
    EXPECT_GT(result.size(), record::kSizeLimit / 3);
    EXPECT_TRUE(result.starts_with(kMark + "line "));
    EXPECT_TRUE(result.ends_with(std::string(97, 'y') + "\r\n" + new_line));
}

}  // namespace
