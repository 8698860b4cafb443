/*
 * Pins the wording and the length limits of what the user is told about a run: the tip for the
 * entry being printed, the tip at the end, and the notice about unprinted entries with its waiting
 * tip. Lengths are counted in UTF-16 code units, so a cut must not fall inside a surrogate pair.
 * The notice takes the named entries and the full number separately, because that number may be
 * higher than the names given.
 */
#include "batch_print/ui/core/notification_texts.h"

#include <gtest/gtest.h>

#include "common/utf.h"

#include <string>
#include <vector>

namespace {

using batch_print::EntryOutcome;
using batch_print::OutcomeKind;
using batch_print::UnprintedEntry;

// For failure messages: what the text says, readably.
std::string utf8(std::u16string_view text) { return text::utf16_to_utf8(text); }

// A leading half needs a trailing half right after it, and a trailing half a leading one right
// before it. The position is tested first, so a half at either end of the text counts as split
// without reading outside it.
bool splits_a_pair(std::u16string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool leading = text[i] >= 0xD800 && text[i] <= 0xDBFF;
        const bool trailing = text[i] >= 0xDC00 && text[i] <= 0xDFFF;
        if (leading && (i + 1 == text.size() || !(text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF))) return true;
        if (trailing && (i == 0 || !(text[i - 1] >= 0xD800 && text[i - 1] <= 0xDBFF))) return true;
    }
    return false;
}

TEST(RunTip, NamesTheEntryAndItsPlace) {
    EXPECT_EQ(batch_print::entry_tip_text(3, 50, u"报告.docx"), u"连续打印：正在打印 3/50 报告.docx");
    batch_print::RunSummary summary;
    summary.printed = 10;
    summary.failed = 2;
    summary.skipped = 1;
    EXPECT_EQ(batch_print::finished_tip_text(summary), u"连续打印：完成：已打印 10，失败 2，跳过 1");
}

TEST(RunTip, ALongNameLosesItsMiddleAndKeepsItsKind) {
    // 205 code units, none of them half of a pair, so the shortened name can fill the tip to
    // exactly its limit.
    const std::u16string name = std::u16string(200, u'长') + u".docx";
    const std::u16string tip = batch_print::entry_tip_text(12, 345, name);
    EXPECT_EQ(tip.size(), batch_print::kTipLimit);
    EXPECT_EQ(tip.rfind(u"连续打印：正在打印 12/345 长长", 0), 0u) << utf8(tip);
    EXPECT_TRUE(tip.ends_with(u"长.docx")) << utf8(tip);
    EXPECT_NE(tip.find(u'…'), std::u16string::npos);
}

struct ShortenCase {
    const char* label;
    std::u16string text;
    std::size_t limit;
    std::u16string expected;
};

void PrintTo(const ShortenCase& c, std::ostream* os) { *os << c.label; }

class ShortenedInMiddle : public testing::TestWithParam<ShortenCase> {};

// One unit goes to the ellipsis and the rest is shared, the head taking the odd one: limit 6
// leaves 5, so "abc" and "gh". A half pair at the cut is dropped and not replaced: in "a𠮷bcdefg"
// with limit 5 the head's 2 units would be "a" and D842, which leaves "a…fg", only 4 units.
TEST_P(ShortenedInMiddle, FitsTheLimitWithoutSplittingAPair) {
    const ShortenCase& c = GetParam();
    const std::u16string result = batch_print::shortened_in_middle(c.text, c.limit);
    EXPECT_EQ(result, c.expected) << utf8(result);
    EXPECT_LE(result.size(), c.limit);
    EXPECT_FALSE(splits_a_pair(result));
}

// U+20BB7 "𠮷" is the pair D842 DFB7.
INSTANTIATE_TEST_SUITE_P(Cases, ShortenedInMiddle,
                         testing::Values(ShortenCase{"FitsAsItIs", u"abc", 3, u"abc"},
                                         ShortenCase{"Even", u"abcdefgh", 5, u"ab…gh"},
                                         ShortenCase{"Odd", u"abcdefgh", 6, u"abc…gh"},
                                         ShortenCase{"NothingLeft", u"abc", 0, u""},
                                         ShortenCase{"OnlyTheEllipsis", u"abc", 1, u"…"},
                                         ShortenCase{"PairAtTheCutOfTheHead", u"a𠮷bcdefg", 5, u"a…fg"},
                                         ShortenCase{"PairAtTheCutOfTheTail", u"abcdef𠮷g", 5, u"ab…g"},
                                         ShortenCase{"PairKeptWhole", u"ab𠮷cdefg𠮷", 8, u"ab𠮷…g𠮷"}),
                         [](const testing::TestParamInfo<ShortenCase>& param_info) { return param_info.param.label; });

TEST(UnprintedNotice, CountsFailedAndStoppedEntriesOnly) {
    EXPECT_TRUE(batch_print::not_printed({OutcomeKind::Failed, 0, 0, u"x"}));
    EXPECT_TRUE(batch_print::not_printed({OutcomeKind::Stopped, 1, 0, {}}));
    EXPECT_FALSE(batch_print::not_printed({OutcomeKind::Printed, 1, 0, {}}));
    EXPECT_FALSE(batch_print::not_printed({OutcomeKind::Skipped, 0, 0, {}}));
}

TEST(UnprintedNotice, NamesEachEntryWithItsReason) {
    const auto notice = batch_print::unprinted_notice(
        {{u"b.doc", u"失败：Word was unable to read this document."}, {u"丢失.jpg", u"失败：文件不存在"}}, 2);
    EXPECT_EQ(notice.title, u"连续打印：2 项未打印");
    EXPECT_EQ(notice.text,
              u"b.doc：失败：Word was unable to read this document.\n丢失.jpg：失败：文件不存在\n单击查看打印记录");
}

TEST(UnprintedNotice, ListsWhatFitsAndCountsTheRest) {
    // 40 named entries of 15 code units a line, and 5 entries that got no outcome.
    std::vector<UnprintedEntry> entries;
    for (int i = 0; i < 40; ++i)
        entries.push_back(
            {u"文件" + std::u16string(1, static_cast<char16_t>(u'A' + i % 26)) + u".doc", u"未打印：已停止"});
    const auto notice = batch_print::unprinted_notice(entries, 45);
    EXPECT_EQ(notice.title, u"连续打印：45 项未打印");
    // 14 lines of 16 (with their line ends) and the two closing lines (11 and 8) fit in 255; a
    // 15th does not.
    std::u16string expected;
    for (int i = 0; i < 14; ++i)
        expected += u"文件" + std::u16string(1, static_cast<char16_t>(u'A' + i)) + u".doc：未打印：已停止\n";
    // 31 is 45 less the 14 listed: 26 entries with names and the 5 without. The text comes to 224
    // + 19 = 243 units; a 15th line would make it 259.
    expected += u"另有 31 项未列出\n单击查看打印记录";
    EXPECT_EQ(notice.text, expected) << utf8(notice.text);
    EXPECT_LE(notice.text.size(), batch_print::kNoticeTextLimit);
}

TEST(UnprintedNotice, AReasonTooLongForTheNoticeIsShortened) {
    // A single entry too long for the limit is cut, not left to a count of unlisted ones: its name
    // and the start of its reason stay, and so does the closing line.
    const auto notice = batch_print::unprinted_notice({{u"a.xlsx", u"失败：" + std::u16string(400, u'x')}}, 1);
    EXPECT_LE(notice.text.size(), batch_print::kNoticeTextLimit);
    EXPECT_EQ(notice.text.rfind(u"a.xlsx：失败：xxx", 0), 0u);
    EXPECT_TRUE(notice.text.ends_with(u"x\n单击查看打印记录")) << utf8(notice.text);
}

struct WaitingTipCase {
    const char* label;
    std::vector<UnprintedEntry> entries;
    // The full number, which the tip shows whatever the size of `entries`: with no entry named and
    // 100000 given, it says 100000.
    std::size_t unprinted;
    std::u16string expected;
};

void PrintTo(const WaitingTipCase& c, std::ostream* os) { *os << c.label; }

class WaitingTip : public testing::TestWithParam<WaitingTipCase> {};

TEST_P(WaitingTip, CountsWhatWasNotPrintedAndSaysWhatAClickDoes) {
    const WaitingTipCase& c = GetParam();
    // The expected tips hold no file name, so even one of 305 units leaves their length unchanged.
    const auto notice = batch_print::unprinted_notice(c.entries, c.unprinted);
    EXPECT_EQ(notice.waiting_tip, c.expected) << utf8(notice.waiting_tip);
    EXPECT_LE(notice.waiting_tip.size(), batch_print::kTipLimit);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WaitingTip,
    testing::Values(
        WaitingTipCase{"OneNamed", {{u"丢失.jpg", u"失败：文件不存在"}}, 1, u"连续打印：1 项未打印\n单击查看打印记录"},
        WaitingTipCase{"SomeUnnamed", {{u"a.doc", u"未打印：已停止"}}, 45, u"连续打印：45 项未打印\n单击查看打印记录"},
        WaitingTipCase{"ALongName",
                       {{std::u16string(300, u'长') + u".docx", u"失败：x"}},
                       1,
                       u"连续打印：1 项未打印\n单击查看打印记录"},
        WaitingTipCase{"Many", {}, 100000, u"连续打印：100000 项未打印\n单击查看打印记录"}),
    [](const testing::TestParamInfo<WaitingTipCase>& param_info) { return param_info.param.label; });

}  // namespace
