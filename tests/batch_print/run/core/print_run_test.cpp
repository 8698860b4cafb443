/*
 * Drives run_print_list() against a fake print target and compares the exact order of target
 * calls, the observer's events and the texts made from them. A list entry carries its scenario in
 * its file name: the fake looks for markers such as FAIL-OPEN in the file it was last given and
 * throws PrintFailure at the matching step. The fake also owns the StopRequest that a test hands
 * to the run, so a stop can fall inside one chosen call. Tables of cases hold the expected calls
 * and texts, and the last tests feed hand-made outcomes and counts straight to the text functions.
 */
#include "batch_print/run/core/print_run.h"

#include <gtest/gtest.h>

#include <ostream>

#include <functional>
#include <string>
#include <vector>

#include "batch_print/list/core/integer_text.h"
#include "common/utf.h"

namespace {

using batch_print::EntryOutcome;
using batch_print::OutcomeKind;
using batch_print::PrintFailure;
using batch_print::PrintList;
using batch_print::RunSummary;
using batch_print::StopRequest;

// Expected texts are mostly narrow literals, and gtest shows narrow strings as readable text when
// a comparison fails, so UTF-16 results pass through here first.
std::string u8(const std::u16string& text) { return text::utf16_to_utf8(text); }

// The print target as a fake: records every call as one line and fails a step for files whose
// name holds its marker (FAIL-PRINT fails every copy, FAIL-PRINT-2 only the second one).
// A call can be made to request the stop as it runs.
class FakeTarget : public batch_print::PrintTarget {
public:
    // In call order. A call that fails is listed too, since it is recorded before it throws.
    std::vector<std::string> calls;
    // Shared with the run: tests pass this same object to run_print_list(), so a request made
    // inside a fake call is what the run finds at its next check.
    StopRequest stop;
    std::string stop_at;  // the call during which a stop is requested
    // Which match of stop_at triggers the stop, counted from 1. record() counts it down, so 3 with
    // "word print" means the third copy; past zero it goes negative and the stop is not requested
    // again.
    int stop_at_occurrence = 1;
    // Use it only with a stop_at call that may throw. The exception leaves through record(), and
    // out of quit_word(), close_workbook_unsaved() or end_picture(), which are noexcept, it would
    // terminate the test program.
    bool stopping_call_fails = false;  // as an Office call that the stop abandons
    std::u16string document_program;   // what document_server() answers
    std::u16string workbook_program;   // what workbook_server() answers
    std::u16string remarks;            // what document_remarks() and workbook_remarks() answer

    void open_word_document(const std::u16string& file) override { opened("word open", file); }
    void print_word_copy() override { copy("word print"); }
    void quit_word() noexcept override { record("word quit"); }
    void open_workbook(const std::u16string& file) override { opened("open", file); }
    void print_out_workbook() override { copy("printout"); }
    // READ-ONLY marks a workbook that Excel could open only read-only.
    std::u16string reason_to_leave_unsaved() override {
        // The question itself can fail, under its own marker. FAIL-READONLY has no hyphen inside
        // READONLY, so the search for READ-ONLY below does not match such a file.
        step("leave unsaved?", "FAIL-READONLY");
        // A non-empty reason makes the run close the workbook unsaved; an empty one lets it go on
        // to save_workbook().
        return current_.find("READ-ONLY") != std::string::npos ? batch_print::kReadOnlyWorkbookReason : u"";
    }
    void save_workbook() override { step("save", "FAIL-SAVE"); }
    void close_workbook() override { step("close", "FAIL-CLOSE"); }
    void close_workbook_unsaved() noexcept override { record("close unsaved"); }
    std::u16string document_server() const override { return document_program; }
    std::u16string workbook_server() const override { return workbook_program; }
    std::u16string document_remarks() const override { return remarks; }
    std::u16string workbook_remarks() const override { return remarks; }
    // Resets the copy count as opened() does, but looks for no failure marker: a picture fails in
    // its copies, not here.
    void begin_picture(const std::u16string& file) override {
        current_ = u8(file);
        copies_ = 0;
        record("jpg begin " + current_);
    }
    void print_picture_copy() override { copy("jpg print"); }
    void end_picture() noexcept override { record("jpg end"); }

private:
    // Every recorded call passes through here, which makes it the one place where a stop can be
    // timed.
    void record(const std::string& call) {
        calls.push_back(call);
        // The name is compared first, so the countdown moves only on calls equal to stop_at. Calls
        // that open a file are recorded with the file name, so stop_at must hold it as well, as in
        // "open b.xls".
        if (call == stop_at && --stop_at_occurrence == 0) {
            // The request falls while the call is still running. Without stopping_call_fails the
            // call then returns normally, as a print does that was already under way.
            stop.request();
            if (stopping_call_fails) throw PrintFailure(u"abandoned");
        }
    }
    // The file name must be stored before step() runs, because step() looks for its marker in
    // current_.
    void opened(const std::string& call, const std::u16string& file) {
        current_ = u8(file);
        copies_ = 0;
        // Stands for an Office that gave no answer. The second text of the failure is the note on
        // what became of the program, which the run must carry into the outcome. Recording first
        // lets stop_at fall on this very call, so that stop and failure coincide.
        if (current_.find("NO-ANSWER") != std::string::npos) {
            record(call + " " + current_);
            throw PrintFailure(u"no answer", u"Office left running");
        }
        step(call + " " + current_, "FAIL-OPEN");
    }
    // Records, then fails if the current file's name holds the marker. The reason names the
    // marker, so an expected text such as "reason of FAIL-SAVE" shows which step failed.
    void step(const std::string& call, const std::string& marker) {
        record(call);
        if (current_.find(marker) != std::string::npos) throw PrintFailure(u"reason of " + text::utf8_to_utf16(marker));
    }
    // Copies count from 1 and are counted before the markers are tried, so FAIL-PRINT-2.doc passes
    // its first copy and fails its second with "reason of print 2".
    void copy(const std::string& call) {
        record(call);
        ++copies_;
        // The dot before the extension belongs to the marker: it keeps FAIL-PRINT-2.doc from
        // counting as a file whose every copy fails.
        const bool every = current_.find("FAIL-PRINT.") != std::string::npos;
        const bool this_one = current_.find("FAIL-PRINT-" + std::to_string(copies_)) != std::string::npos;
        if (every || this_one) throw PrintFailure(u"reason of print " + text::utf8_to_utf16(std::to_string(copies_)));
    }

    // The file given last, path included. It stays set after a close or quit until the next file
    // is opened, so that later steps of the same entry can still find their markers.
    std::string current_;
    // Copies attempted for the current file, failed ones included; opened() and begin_picture()
    // set it back to 0.
    int copies_ = 0;
};

// Every observer call as one line, outcomes in the column's words.
class RecordingObserver : public batch_print::RunObserver {
public:
    std::vector<std::string> events;
    RunSummary summary;

    void run_started(size_t count) override { events.push_back("run " + std::to_string(count)); }
    // The index is the entry's place in the whole list, from 0 and with unchecked entries counted;
    // the ordinal counts checked entries only, from 1. With one unchecked entry before it, the
    // fourth line of a list gives "entry 3" but progress 3/9.
    void entry_started(size_t index, size_t ordinal, size_t count) override {
        events.push_back("entry " + std::to_string(index) + " " + u8(batch_print::progress_text(ordinal, count)));
    }
    void entry_finished(size_t index, const EntryOutcome& outcome) override {
        events.push_back("done " + std::to_string(index) + " " + u8(batch_print::outcome_text(outcome)));
    }
    // The mark " (error)" tells a run cut short by an exception from one that reached its end, as
    // the summary text alone does not show it.
    void run_ended(const RunSummary& ended) override {
        summary = ended;
        events.push_back("end " + u8(batch_print::summary_text(ended)) + (ended.ended_by_error ? " (error)" : ""));
    }
};

// Each entry's outcome as it is.
class OutcomeCollector : public batch_print::RunObserver {
public:
    // For tests that need fields the column text leaves out, such as the parts of the record's
    // note.
    std::vector<EntryOutcome> outcomes;
    void entry_finished(size_t, const EntryOutcome& outcome) override { outcomes.push_back(outcome); }
};

TEST(PrintRun, PrintsCheckedEntriesInListOrderByKindAndCopies) {
    // Each line holds the copies field, two spaces and the file name. The list mixes the cases
    // that matter: several copies, none, a negative count, an unchecked entry, kinds that are not
    // printed, and a name with "&", of which only the part before it is opened.
    const PrintList list = {
        {u"   3  a.doc", true},        {u"   2  b.xlsx", true}, {u"   1  skipped.doc", false}, {u"   2  c.jpg", true},
        {u"   1  d.pdf", true},        {u"   1  e.txt", true},  {u"   0  f.xls", true},        {u"  -2  g.jpeg", true},
        {u"   1  h.docx&x.doc", true}, {u"   0  i.doc", true},
    };
    FakeTarget target;
    RecordingObserver observer;
    batch_print::run_print_list(list, u"D:\\docs\\", target, observer, target.stop);
    // Zero or negative copies still open and close the file: f.xls is even saved without a
    // printout, and g.jpeg has a begin and an end with nothing between. Word is opened and quit
    // anew for each document. The pdf and txt entries leave no call at all.
    EXPECT_EQ(target.calls, (std::vector<std::string>{
                                "word open D:\\docs\\a.doc",
                                "word print",
                                "word print",
                                "word print",
                                "word quit",
                                "open D:\\docs\\b.xlsx",
                                "printout",
                                "printout",
                                "leave unsaved?",
                                "save",
                                "close",
                                "jpg begin D:\\docs\\c.jpg",
                                "jpg print",
                                "jpg print",
                                "jpg end",
                                "open D:\\docs\\f.xls",
                                "leave unsaved?",
                                "save",
                                "close",
                                "jpg begin D:\\docs\\g.jpeg",
                                "jpg end",
                                "word open D:\\docs\\h.docx",
                                "word print",
                                "word quit",
                                "word open D:\\docs\\i.doc",
                                "word quit",
                            }));
    // Ten entries, nine checked, so the total is 9 and index 2 is absent. Skipped kinds count in
    // the progress as well: the seven printed entries, f.xls, g.jpeg and i.doc with no copies
    // among them, and the two skipped ones make up the 9.
    EXPECT_EQ(observer.events, (std::vector<std::string>{
                                   "run 9",
                                   "entry 0 正在打印 1/9",
                                   "done 0 已打印",
                                   "entry 1 正在打印 2/9",
                                   "done 1 已打印",
                                   "entry 3 正在打印 3/9",
                                   "done 3 已打印",
                                   "entry 4 正在打印 4/9",
                                   "done 4 已跳过：不打印此类文件",
                                   "entry 5 正在打印 5/9",
                                   "done 5 已跳过：不打印此类文件",
                                   "entry 6 正在打印 6/9",
                                   "done 6 已打印",
                                   "entry 7 正在打印 7/9",
                                   "done 7 已打印",
                                   "entry 8 正在打印 8/9",
                                   "done 8 已打印",
                                   "entry 9 正在打印 9/9",
                                   "done 9 已打印",
                                   "end 完成：已打印 7，失败 0，跳过 2",
                               }));
}

// What became of an Office that did not answer reaches the outcome (for the run record), also
// when a stop gave the call up.
TEST(PrintRun, TheOfficeNoteOfAFailureReachesTheOutcome) {
    // Keeps the column text and the Office note side by side, since the note is not part of the
    // column text.
    struct Observer : batch_print::RunObserver {
        std::vector<std::pair<std::string, std::string>> outcomes;
        void entry_finished(size_t, const EntryOutcome& outcome) override {
            outcomes.emplace_back(u8(batch_print::outcome_text(outcome)), u8(outcome.office_note));
        }
    };
    // The same failure is run without and with a stop. Without one the entry is failed and b.doc
    // is printed; with one the entry counts as stopped and b.doc is not opened. The note must
    // survive in both.
    for (const bool stopping : {false, true}) {
        FakeTarget target;
        // record() requests the stop just before opened() throws, so the run handles the failure
        // with the stop already set.
        if (stopping) target.stop_at = "word open NO-ANSWER.doc";
        Observer observer;
        batch_print::run_print_list({{u"   1  NO-ANSWER.doc", true}, {u"   1  b.doc", true}}, u"", target, observer,
                                    target.stop);
        using Outcome = std::pair<std::string, std::string>;
        if (stopping)
            EXPECT_EQ(observer.outcomes,
                      (std::vector<Outcome>{{"未打印：已停止", "Office left running"}, {"未打印：已停止", ""}}));
        else
            EXPECT_EQ(observer.outcomes,
                      (std::vector<Outcome>{{"失败：no answer", "Office left running"}, {"已打印", ""}}));
    }
}

// An empty run still has a start and an end, so an observer that waits for run_ended() gets it.
TEST(PrintRun, NothingCheckedPrintsNothing) {
    FakeTarget target;
    RecordingObserver observer;
    batch_print::run_print_list({{u"   1  a.doc", false}, {u"   1  b.jpg", false}}, u"C:\\", target, observer,
                                target.stop);
    EXPECT_TRUE(target.calls.empty());
    EXPECT_EQ(observer.events, (std::vector<std::string>{"run 0", "end 完成：已打印 0，失败 0，跳过 0"}));
}

// The first entry is printed in full before the second one's copies field is converted, so fields
// are read as the run reaches them, not up front. The exception leaves run_print_list(), the third
// entry is not opened, and the entry at fault is counted neither as failed nor as skipped.
TEST(PrintRun, CopiesFieldThatDoesNotConvertEndsTheRunAtThatEntry) {
    const PrintList list = {{u"   1  a.doc", true}, {u"", true}, {u"   1  c.doc", true}};
    FakeTarget target;
    RecordingObserver observer;
    EXPECT_THROW(batch_print::run_print_list(list, u"C:\\", target, observer, target.stop),
                 batch_print::ConversionError);
    EXPECT_EQ(target.calls, (std::vector<std::string>{"word open C:\\a.doc", "word print", "word quit"}));
    EXPECT_EQ(observer.events.back(), "end 完成：已打印 1，失败 0，跳过 0 (error)")
        << "the observer hears the end before the error is reported";
}

// "abcd" would not convert to a number, so the run gets to b.doc only if the check mark is looked
// at before the copies field. This call also uses the short form, without observer and stop.
TEST(PrintRun, UncheckedEntryWithBadCopiesIsNeverParsed) {
    FakeTarget target;
    batch_print::run_print_list({{u"abcd  a.doc", false}, {u"   1  b.doc", true}}, u"C:\\", target);
    EXPECT_EQ(target.calls, (std::vector<std::string>{"word open C:\\b.doc", "word print", "word quit"}));
}

// One entry that fails at one step. The marker in its file name chooses the step.
struct FailureCase {
    // Becomes the suffix of the test's name, so it must be unique within its table and made of
    // letters, digits and underscores.
    const char* name;
    std::u16string entry;
    std::vector<std::string> calls;  // the entry's own calls
    // The column's text alone; the test puts "done 0 " in front of it.
    std::string outcome;
};

// gtest finds this by argument-dependent lookup and prints the case's name in its messages instead
// of the raw struct.
void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

class PrintRunFailure : public testing::TestWithParam<FailureCase> {};

// A failing step gives the entry its outcome with the reason; a Word is quit, an opened workbook
// closed unsaved, and the run goes on with the next entry.
TEST_P(PrintRunFailure, IsRecordedAndTheRunGoesOn) {
    // The second entry has no marker and must print as usual, which shows that the failure left
    // nothing behind that disturbs the next file.
    const PrintList list = {{GetParam().entry, true}, {u"   1  next.doc", true}};
    FakeTarget target;
    RecordingObserver observer;
    const RunSummary summary = batch_print::run_print_list(list, u"", target, observer, target.stop);
    auto expected = GetParam().calls;
    for (const char* call : {"word open next.doc", "word print", "word quit"}) expected.push_back(call);
    EXPECT_EQ(target.calls, expected);
    // Event 0 is the start of the run and event 1 the start of the first entry, so its outcome
    // stands at 2.
    EXPECT_EQ(observer.events.at(2), "done 0 " + GetParam().outcome);
    EXPECT_EQ(summary.failed, 1);
    EXPECT_EQ(summary.printed, 1);
}

// Word is quit even if the open failed, while a workbook that did not open has nothing to close.
// Documents and workbooks stop at the first failed copy; pictures go on, and the first failure's
// reason is kept. The copy number is given only if some copy came out: "reason of print 1" stands
// alone when none did, but the picture whose copies 2 and 3 printed says 第 1 份. A failed close
// comes after the save and is not followed by a second close.
INSTANTIATE_TEST_SUITE_P(
    Cases, PrintRunFailure,
    testing::Values(
        FailureCase{
            "word_open", u"   2  FAIL-OPEN.doc", {"word open FAIL-OPEN.doc", "word quit"}, "失败：reason of FAIL-OPEN"},
        FailureCase{"word_every_copy",
                    u"   2  FAIL-PRINT.doc",
                    {"word open FAIL-PRINT.doc", "word print", "word quit"},
                    "失败：reason of print 1"},
        FailureCase{"word_second_copy",
                    u"   3  FAIL-PRINT-2.doc",
                    {"word open FAIL-PRINT-2.doc", "word print", "word print", "word quit"},
                    "失败：第 2 份：reason of print 2"},
        FailureCase{"workbook_open", u"   2  FAIL-OPEN.xls", {"open FAIL-OPEN.xls"}, "失败：reason of FAIL-OPEN"},
        FailureCase{"workbook_print",
                    u"   2  FAIL-PRINT.xls",
                    {"open FAIL-PRINT.xls", "printout", "close unsaved"},
                    "失败：reason of print 1"},
        FailureCase{"workbook_second_copy",
                    u"   2  FAIL-PRINT-2.xls",
                    {"open FAIL-PRINT-2.xls", "printout", "printout", "close unsaved"},
                    "失败：第 2 份：reason of print 2"},
        FailureCase{"workbook_close",
                    u"   2  FAIL-CLOSE.xls",
                    {"open FAIL-CLOSE.xls", "printout", "printout", "leave unsaved?", "save", "close"},
                    "失败：reason of FAIL-CLOSE"},
        // Each copy of a picture is its own attempt.
        FailureCase{"picture_every_copy",
                    u"   2  FAIL-PRINT.jpg",
                    {"jpg begin FAIL-PRINT.jpg", "jpg print", "jpg print", "jpg end"},
                    "失败：reason of print 1"},
        FailureCase{"picture_first_copy",
                    u"   3  FAIL-PRINT-1.jpg",
                    {"jpg begin FAIL-PRINT-1.jpg", "jpg print", "jpg print", "jpg print", "jpg end"},
                    "失败：第 1 份：reason of print 1"}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

// One workbook whose copies all print, and what then becomes of saving it.
struct SaveCase {
    const char* name;
    std::u16string entry;
    std::vector<std::string> calls;  // the entry's own calls
    // The column's text and the record's note share the work: a read-only workbook is mentioned
    // only in the note, a save that went wrong only in the column.
    std::string outcome;
    std::string record_note;
};

void PrintTo(const SaveCase& c, std::ostream* os) { *os << c.name; }

class PrintRunSave : public testing::TestWithParam<SaveCase> {};

// Once every copy is out, a workbook that cannot be saved is closed unsaved and still printed.
TEST_P(PrintRunSave, OnlyWhatCanBeSavedIsSavedAndTheEntryStaysPrinted) {
    const PrintList list = {{GetParam().entry, true}};
    FakeTarget target;
    OutcomeCollector observer;
    // Refers to the observer's own vector, so it is empty here and filled once the run below has
    // finished.
    const std::vector<EntryOutcome>& outcomes = observer.outcomes;
    const RunSummary summary = batch_print::run_print_list(list, u"", target, observer, target.stop);
    EXPECT_EQ(target.calls, GetParam().calls);
    // Ends the test here on a wrong count, since the checks below index the first outcome.
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_EQ(u8(batch_print::outcome_text(outcomes[0])), GetParam().outcome);
    EXPECT_EQ(u8(batch_print::record_note(outcomes[0])), GetParam().record_note);
    // A workbook left unsaved is no failure: the copies are out, so it counts as printed.
    EXPECT_EQ(summary.printed, 1);
    EXPECT_EQ(summary.failed, 0);
}

// The question whether to leave the workbook unsaved comes after the last copy, and is asked even
// for 0 copies. A read-only workbook skips the save altogether. If the question itself fails, as
// for FAIL-READONLY.xls, no save is tried either, and the reason goes to the column as it does for
// a failed save. Each path closes the workbook exactly once.
INSTANTIATE_TEST_SUITE_P(
    Cases, PrintRunSave,
    testing::Values(
        SaveCase{
            "saved", u"   1  book.xls", {"open book.xls", "printout", "leave unsaved?", "save", "close"}, "已打印", ""},
        SaveCase{"read_only",
                 u"   2  READ-ONLY.xls",
                 {"open READ-ONLY.xls", "printout", "printout", "leave unsaved?", "close unsaved"},
                 "已打印",
                 "未保存：工作簿只能以只读方式打开"},
        SaveCase{"read_only_no_copies",
                 u"   0  READ-ONLY.xls",
                 {"open READ-ONLY.xls", "leave unsaved?", "close unsaved"},
                 "已打印",
                 "未保存：工作簿只能以只读方式打开"},
        SaveCase{"save_fails",
                 u"   2  FAIL-SAVE.xls",
                 {"open FAIL-SAVE.xls", "printout", "printout", "leave unsaved?", "save", "close unsaved"},
                 "已打印，未保存：reason of FAIL-SAVE",
                 ""},
        SaveCase{"read_only_unknown",
                 u"   1  FAIL-READONLY.xls",
                 {"open FAIL-READONLY.xls", "printout", "leave unsaved?", "close unsaved"},
                 "已打印，未保存：reason of FAIL-READONLY",
                 ""}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

// The names the fake gives for the serving programs, and the note the record should then hold.
// Both names can be set at once, to show that an entry uses only the one for its own kind.
struct ServedByCase {
    const char* name;
    std::u16string entry;
    std::u16string document_program;
    std::u16string workbook_program;
    std::string record_note;
    // Defaulted so that cases without remarks can leave it out. The fake gives the same text for
    // documents and workbooks.
    std::u16string remarks = {};
};

void PrintTo(const ServedByCase& c, std::ostream* os) { *os << c.name; }

class PrintRunServedBy : public testing::TestWithParam<ServedByCase> {};

// The record names the program that served a document or workbook where it was not Word or Excel,
// and how it was handled.
TEST_P(PrintRunServedBy, TheRecordNamesTheProgramThatServedTheEntry) {
    const PrintList list = {{GetParam().entry, true}};
    FakeTarget target;
    // The answers must be in place before the run starts, as the run asks the target for them
    // while it handles the entry.
    target.document_program = GetParam().document_program;
    target.workbook_program = GetParam().workbook_program;
    target.remarks = GetParam().remarks;
    OutcomeCollector observer;
    const std::vector<EntryOutcome>& outcomes = observer.outcomes;
    batch_print::run_print_list(list, u"", target, observer, target.stop);
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_EQ(u8(batch_print::record_note(outcomes[0])), GetParam().record_note);
}

// The note is built in a fixed order, joined by "；": program, remarks, then why the workbook was
// not saved. Parts that are empty leave no separator, so "Word left" stands alone. A document
// ignores the workbook program and the other way round, and a picture takes neither. The program
// is named even if opening failed, as in writer_failed.
INSTANTIATE_TEST_SUITE_P(
    Cases, PrintRunServedBy,
    testing::Values(ServedByCase{"word", u"   1  a.doc", u"", u"WPS 表格", ""},
                    ServedByCase{"writer", u"   1  a.doc", u"WPS 文字", u"", "WPS 文字"},
                    ServedByCase{"writer_failed", u"   1  FAIL-OPEN.doc", u"WPS 文字", u"", "WPS 文字"},
                    ServedByCase{"spreadsheet", u"   2  b.xls", u"WPS 文字", u"WPS 表格", "WPS 表格"},
                    ServedByCase{"spreadsheet_read_only", u"   1  READ-ONLY.xls", u"", u"WPS 表格",
                                 "WPS 表格；未保存：工作簿只能以只读方式打开"},
                    // What became of the program that did not answer names it already.
                    ServedByCase{"not_answering", u"   1  NO-ANSWER.xls", u"", u"WPS 表格", "Office left running"},
                    // How the program was handled follows it.
                    ServedByCase{"remarks_of_word", u"   1  a.doc", u"", u"", "Word left", u"Word left"},
                    ServedByCase{"remarks_of_writer", u"   1  a.doc", u"WPS 文字", u"", "WPS 文字；by position",
                                 u"by position"},
                    ServedByCase{"remarks_before_not_saved", u"   1  READ-ONLY.xls", u"", u"WPS 表格",
                                 "WPS 表格；left；未保存：工作簿只能以只读方式打开", u"left"},
                    ServedByCase{"picture", u"   1  c.jpg", u"WPS 文字", u"WPS 表格", ""}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

// A stop placed inside one call of a run with three checked entries.
struct StopCase {
    const char* name;
    std::string stop_at;  // the call during which stop is pressed
    // Handed to stop_at_occurrence: 1 is the first matching call of the whole run, not of one
    // entry.
    int occurrence;
    std::vector<std::string> calls;
    // In list order. The unchecked entry has no outcome, so the indexes are 0, 1 and 3.
    std::vector<std::string> outcomes;  // of the three entries
    bool stopping_call_fails = false;
};

void PrintTo(const StopCase& c, std::ostream* os) { *os << c.name; }

class PrintRunStop : public testing::TestWithParam<StopCase> {};

// The call in progress finishes; no further copy or entry starts; a Word is quit and a workbook
// closed unsaved; the entries not reached are marked stopped.
TEST_P(PrintRunStop, FinishesTheCallInProgressAndMarksTheRest) {
    // One entry of each kind with more than one copy, so that a stop can fall between copies, and
    // an unchecked one that must stay out of the outcomes.
    const PrintList list = {
        {u"   3  a.doc", true}, {u"   2  b.xls", true}, {u"   1  skip.doc", false}, {u"   2  c.jpg", true}};
    FakeTarget target;
    target.stop_at = GetParam().stop_at;
    target.stop_at_occurrence = GetParam().occurrence;
    target.stopping_call_fails = GetParam().stopping_call_fails;
    RecordingObserver observer;
    const RunSummary summary = batch_print::run_print_list(list, u"", target, observer, target.stop);
    EXPECT_EQ(target.calls, GetParam().calls);
    std::vector<std::string> outcomes;
    // Leaves only the outcome lines; starts and progress are checked elsewhere.
    for (const auto& event : observer.events)
        if (event.starts_with("done ")) outcomes.push_back(event);
    EXPECT_EQ(outcomes, GetParam().outcomes);
    EXPECT_GT(summary.stopped, 0);
    // The text must give the same number as the returned summary, whatever that number is for the
    // case.
    EXPECT_EQ(observer.events.back().find("，已停止 " + std::to_string(summary.stopped)) != std::string::npos, true);
}

// The text names the first copy not printed: after one of three copies it is 第 2 份起. A stop during
// the last copy leaves nothing undone, so a.doc counts as printed. A stop during the open lets no
// copy start, yet Word is quit and the workbook closed. b.xls stopped after one copy is neither
// asked about nor saved, and a stopped picture still gets its end. The abandoned second copy does
// not count as printed, so the text again starts at copy 2.
INSTANTIATE_TEST_SUITE_P(
    Cases, PrintRunStop,
    testing::Values(StopCase{"word_first_copy",
                             "word print",
                             1,
                             {"word open a.doc", "word print", "word quit"},
                             {"done 0 已停止：第 2 份起未打印", "done 1 未打印：已停止", "done 3 未打印：已停止"}},
                    StopCase{"word_open",
                             "word open a.doc",
                             1,
                             {"word open a.doc", "word quit"},
                             {"done 0 未打印：已停止", "done 1 未打印：已停止", "done 3 未打印：已停止"}},
                    StopCase{"word_last_copy",
                             "word print",
                             3,
                             {"word open a.doc", "word print", "word print", "word print", "word quit"},
                             {"done 0 已打印", "done 1 未打印：已停止", "done 3 未打印：已停止"}},
                    StopCase{"workbook_open",
                             "open b.xls",
                             1,
                             {"word open a.doc", "word print", "word print", "word print", "word quit", "open b.xls",
                              "close unsaved"},
                             {"done 0 已打印", "done 1 未打印：已停止", "done 3 未打印：已停止"}},
                    StopCase{"workbook_first_copy",
                             "printout",
                             1,
                             {"word open a.doc", "word print", "word print", "word print", "word quit", "open b.xls",
                              "printout", "close unsaved"},
                             {"done 0 已打印", "done 1 已停止：第 2 份起未打印", "done 3 未打印：已停止"}},
                    StopCase{"picture_first_copy",
                             "jpg print",
                             1,
                             {"word open a.doc", "word print", "word print", "word print", "word quit", "open b.xls",
                              "printout", "printout", "leave unsaved?", "save", "close", "jpg begin c.jpg", "jpg print",
                              "jpg end"},
                             {"done 0 已打印", "done 1 已打印", "done 3 已停止：第 2 份起未打印"}},
                    // The stop abandons the Office call in progress, which then fails: the entry is
                    // stopped.
                    StopCase{"abandoned_word_copy",
                             "word print",
                             2,
                             {"word open a.doc", "word print", "word print", "word quit"},
                             {"done 0 已停止：第 2 份起未打印", "done 1 未打印：已停止", "done 3 未打印：已停止"},
                             true}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

// ---- texts ----

struct OutcomeTextCase {
    // Built by hand, so combinations can be tried that a run with the fake does not produce.
    EntryOutcome outcome;
    std::u16string text;
};

// The failed copy is named only when it is set and some copy printed: failed_copy 1 with none
// printed gives the bare reason, with 2 printed it gives 第 1 份. A failed_copy of 0 means that no
// copy was at fault, as when saving fails. For a stop the number is copies_printed + 1, so 2
// printed gives 第 3 份起; with none printed the wording changes to 未打印. An unsaved workbook is
// mentioned unless it was left so on purpose.
TEST(RunOutcomeTexts, OutcomeInTheColumnsWords) {
    const OutcomeTextCase cases[] = {
        {{.kind = OutcomeKind::Printed, .copies_printed = 2}, u"已打印"},
        {{.kind = OutcomeKind::Printed, .copies_printed = 0}, u"已打印"},
        {{.kind = OutcomeKind::Failed, .reason = u"文件不存在"}, u"失败：文件不存在"},
        {{.kind = OutcomeKind::Failed, .failed_copy = 1, .reason = u"拒绝访问。"}, u"失败：拒绝访问。"},
        {{.kind = OutcomeKind::Failed, .copies_printed = 1, .failed_copy = 2, .reason = u"X"}, u"失败：第 2 份：X"},
        {{.kind = OutcomeKind::Failed, .copies_printed = 2, .failed_copy = 1, .reason = u"X"}, u"失败：第 1 份：X"},
        {{.kind = OutcomeKind::Failed, .copies_printed = 2, .failed_copy = 0, .reason = u"Save failed"},
         u"失败：Save failed"},
        {{.kind = OutcomeKind::Printed, .copies_printed = 1, .not_saved = u"X"}, u"已打印，未保存：X"},
        {{.kind = OutcomeKind::Printed, .copies_printed = 1, .not_saved = u"X", .not_saved_on_purpose = true},
         u"已打印"},
        {{.kind = OutcomeKind::Skipped}, u"已跳过：不打印此类文件"},
        {{.kind = OutcomeKind::Stopped}, u"未打印：已停止"},
        {{.kind = OutcomeKind::Stopped, .copies_printed = 2}, u"已停止：第 3 份起未打印"},
    };
    for (const auto& c : cases) EXPECT_EQ(u8(batch_print::outcome_text(c.outcome)), u8(c.text));
}

// Numbers are written without padding or digit grouping, as the six-digit case shows. The printed,
// failed and skipped counts appear even when they are 0, while the stopped count is added only
// when there is one.
TEST(RunOutcomeTexts, ProgressAndSummary) {
    EXPECT_EQ(u8(batch_print::progress_text(3, 12)), "正在打印 3/12");
    EXPECT_EQ(u8(batch_print::progress_text(100000, 100000)), "正在打印 100000/100000");
    EXPECT_EQ(u8(batch_print::summary_text({.printed = 10, .failed = 2, .skipped = 1})),
              "完成：已打印 10，失败 2，跳过 1");
    EXPECT_EQ(u8(batch_print::summary_text({})), "完成：已打印 0，失败 0，跳过 0");
    EXPECT_EQ(u8(batch_print::summary_text({.printed = 1, .stopped = 3})), "完成：已打印 1，失败 0，跳过 0，已停止 3");
}

}  // namespace
