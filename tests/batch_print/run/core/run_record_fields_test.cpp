/*
 * Checks the fields that make up each line of a run's record: its start, its entries, the closing
 * of an Office program, an error and the end. Each builder's result is compared as a whole list,
 * so the order and number of fields count as much as their text. The end line is driven by a table
 * of summaries, the others by direct calls.
 */
#include "batch_print/run/core/run_record_fields.h"

#include <gtest/gtest.h>

#include <ostream>

#include <string>
#include <vector>

namespace {

using batch_print::RecordFields;
using batch_print::RunSummary;

// Position and total share one field, so entry 3 of 12 gives 3/12. The optional last argument of
// entry_fields adds a sixth field when given, and without it the line stays at five.
TEST(RunRecordFields, StartAndEntryLinesNameTheRunAndEachEntry) {
    EXPECT_EQ(batch_print::run_start_fields(false, 12, u"HP LaserJet"),
              (RecordFields{u"start", u"interactive", u"entries 12", u"printer HP LaserJet"}));
    EXPECT_EQ(batch_print::run_start_fields(true, 0, std::nullopt),
              (RecordFields{u"start", u"automatic", u"entries 0", u"no default printer"}));
    EXPECT_EQ(batch_print::entry_fields(3, 12, u"2", u"D:\\文档\\a.doc", u"失败：第 2 份：printer gone"),
              (RecordFields{u"entry", u"3/12", u"copies 2", u"D:\\文档\\a.doc", u"失败：第 2 份：printer gone"}));
    // An Office that did not answer: the line says what became of it.
    EXPECT_EQ(batch_print::entry_fields(1, 2, u"1", u"D:\\b.doc", u"失败：Word 在 120 秒内没有响应",
                                        u"Word left running (process not identified)"),
              (RecordFields{u"entry", u"1/2", u"copies 1", u"D:\\b.doc", u"失败：Word 在 120 秒内没有响应",
                            u"Word left running (process not identified)"}));
    EXPECT_EQ(
        batch_print::entry_fields(1, 1, u"1", u"D:\\b.xls", u"已打印", u"未保存：工作簿只能以只读方式打开"),
        (RecordFields{u"entry", u"1/1", u"copies 1", u"D:\\b.xls", u"已打印", u"未保存：工作簿只能以只读方式打开"}));
    using Shutdown = batch_print::OfficeShutdownOutcome;
    // The kind of outcome sets the length of the line: a failure carries its reason as a fourth
    // field, and a program left to the user has three fields.
    EXPECT_EQ(batch_print::office_shutdown_fields({Shutdown::Kind::Failed, u"Excel", u"RPC server unavailable"}),
              (RecordFields{u"office shutdown", u"Excel", u"failed", u"RPC server unavailable"}));
    EXPECT_EQ(batch_print::office_shutdown_fields({Shutdown::Kind::LeftInUsersHands, u"WPS 文字"}),
              (RecordFields{u"office shutdown", u"WPS 文字", u"left running (in the user's hands)"}));
    // An empty list means there is nothing to record, which holds for a normal quit and for a
    // default outcome alike.
    EXPECT_EQ(batch_print::office_shutdown_fields({Shutdown::Kind::Quit, u"Word"}), RecordFields{});
    EXPECT_EQ(batch_print::office_shutdown_fields({}), RecordFields{});
    EXPECT_EQ(batch_print::run_error_fields(u"'x1' 不是有效的整数值"),
              (RecordFields{u"error", u"'x1' 不是有效的整数值"}));
}

struct EndCase {
    RunSummary summary;
    RecordFields fields;
};

// Prints the counts when a case fails, since these cases have no labels and are told apart by
// number only.
void PrintTo(const EndCase& c, std::ostream* os) {
    const auto& s = c.summary;
    *os << "printed " << s.printed << ", failed " << s.failed << ", skipped " << s.skipped << ", stopped " << s.stopped
        << (s.ended_by_error ? ", ended by an error" : "");
}

class RunRecordEnd : public testing::TestWithParam<EndCase> {};

TEST_P(RunRecordEnd, SaysHowTheRunEndedWithItsCounts) {
    EXPECT_EQ(batch_print::run_end_fields(GetParam().summary), GetParam().fields);
}

// Sets the members by name, so the table does not depend on their order in RunSummary. The four
// counts are all int, so the compiler will not notice swapped arguments.
RunSummary summary(int printed, int failed, int skipped, int stopped, bool error) {
    RunSummary s;
    s.printed = printed;
    s.failed = failed;
    s.skipped = skipped;
    s.stopped = stopped;
    s.ended_by_error = error;
    return s;
}

// The second field is the part being chosen. Two failures with nothing stopped still read as
// completed, three stopped entries make it stopped, and the error flag makes it error even with no
// failed or stopped entry. Counts of zero are written out too.
INSTANTIATE_TEST_SUITE_P(
    Cases, RunRecordEnd,
    testing::Values(EndCase{summary(10, 2, 1, 0, false),
                            {u"end", u"completed", u"printed 10", u"failed 2", u"skipped 1", u"stopped 0"}},
                    EndCase{summary(1, 0, 0, 3, false),
                            {u"end", u"stopped", u"printed 1", u"failed 0", u"skipped 0", u"stopped 3"}},
                    EndCase{summary(1, 0, 0, 0, true),
                            {u"end", u"error", u"printed 1", u"failed 0", u"skipped 0", u"stopped 0"}}));

}  // namespace
