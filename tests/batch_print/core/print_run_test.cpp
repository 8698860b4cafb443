/*
 * Checks which print calls a list run makes, and in what order, without a real printer or office
 * program. A recording target stands in for the printing side and turns each call into a line of
 * text, which the tests compare with the expected sequence. It can also throw at a chosen workbook
 * step, picked by a marker in the file name, to show how the run carries on. A copies field that
 * cannot be converted does end the run, with an exception.
 */
#include "batch_print/core/print_run.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "batch_print/core/integer_text.h"
#include "common/utf.h"

namespace {

using batch_print::PrintList;

// Records every call as one line; fails a chosen workbook step for files whose name holds a marker.
class RecordingTarget : public batch_print::PrintTarget {
public:
    // Calls are added before a failure is thrown, so a step that fails still appears here.
    std::vector<std::string> calls;

    void print_word_document(const std::u16string& file, int copies) override {
        calls.push_back("doc " + text::utf16_to_utf8(file) + " x" + std::to_string(copies));
    }
    void open_workbook(const std::u16string& file) override {
        // Remembered because the later workbook steps get no file name, yet must decide whether to
        // fail.
        current_ = text::utf16_to_utf8(file);
        calls.push_back("open " + current_);
        fail_if("FAIL-OPEN");
    }
    void print_out_workbook() override {
        calls.push_back("printout");
        fail_if("FAIL-PRINT");
    }
    void save_workbook() override {
        calls.push_back("save");
        fail_if("FAIL-SAVE");
    }
    void close_workbook() override {
        calls.push_back("close");
        fail_if("FAIL-CLOSE");
    }
    // This is the cleanup after a failed step and is noexcept, so it has no failure marker: an
    // exception leaving it would terminate the program.
    void close_workbook_unsaved() noexcept override { calls.push_back("close unsaved"); }
    void print_picture(const std::u16string& file) override { calls.push_back("jpg " + text::utf16_to_utf8(file)); }

private:
    void fail_if(const std::string& marker) const {
        if (current_.find(marker) != std::string::npos) throw std::runtime_error(marker);
    }
    std::string current_;
};

// Word documents take the copies in one call, while workbooks and pictures repeat the call per
// copy. With 0 copies a workbook is still opened, saved and closed, but a picture with -2 copies
// gives no call. The pdf and txt entries are passed over, and "h.docx&x.doc" prints as "h.docx"
// because the name ends at the ampersand.
TEST(PrintRun, PrintsCheckedEntriesInListOrderByKindAndCopies) {
    const PrintList list = {
        {u"   3  a.doc", true},     {u"   2  b.xlsx", true},   {u"   1  skipped.doc", false},
        {u"   2  c.jpg", true},     {u"   1  d.pdf", true},    {u"   1  e.txt", true},
        {u"   0  f.xls", true},     {u"  -2  g.jpeg", true},   {u"   1  h.docx&x.doc", true},
    };
    RecordingTarget target;
    batch_print::run_print_list(list, u"D:\\docs\\", target);
    EXPECT_EQ(target.calls, (std::vector<std::string>{
                                "doc D:\\docs\\a.doc x3",
                                "open D:\\docs\\b.xlsx", "printout", "printout", "save", "close",
                                "jpg D:\\docs\\c.jpg", "jpg D:\\docs\\c.jpg",
                                "open D:\\docs\\f.xls", "save", "close",
                                "doc D:\\docs\\h.docx x1",
                            }));
}

TEST(PrintRun, NothingCheckedPrintsNothing) {
    RecordingTarget target;
    batch_print::run_print_list({{u"   1  a.doc", false}, {u"   1  b.jpg", false}}, u"C:\\", target);
    EXPECT_TRUE(target.calls.empty());
}

// The empty entry has no copies to convert. The exception reaches the caller, so the first
// document stays printed and the third is never tried.
TEST(PrintRun, CopiesFieldThatDoesNotConvertEndsTheRunAtThatEntry) {
    const PrintList list = {{u"   1  a.doc", true}, {u"", true}, {u"   1  c.doc", true}};
    RecordingTarget target;
    EXPECT_THROW(batch_print::run_print_list(list, u"C:\\", target), batch_print::ConversionError);
    EXPECT_EQ(target.calls, (std::vector<std::string>{"doc C:\\a.doc x1"}));
}

// "abcd" would end the run if it were converted, so the mark has to be tested before the copies
// field is read.
TEST(PrintRun, UncheckedEntryWithBadCopiesIsNeverParsed) {
    RecordingTarget target;
    batch_print::run_print_list({{u"abcd  a.doc", false}, {u"   1  b.doc", true}}, u"C:\\", target);
    EXPECT_EQ(target.calls, (std::vector<std::string>{"doc C:\\b.doc x1"}));
}

struct WorkbookFailureCase {
    const char* name;
    // The name holds the marker that selects the failing step.
    std::u16string file;
    std::vector<std::string> calls;
};

class PrintRunWorkbookFailure : public testing::TestWithParam<WorkbookFailureCase> {};

// A failing workbook step is ignored, an opened workbook is closed unsaved, and the run goes on.
TEST_P(PrintRunWorkbookFailure, IsIgnoredAndTheRunGoesOn) {
    // Two copies show where printing stops: a failed first printout leaves the second one out. The
    // document after it proves that the run continues.
    const PrintList list = {{u"   2  " + GetParam().file, true}, {u"   1  next.doc", true}};
    RecordingTarget target;
    batch_print::run_print_list(list, u"", target);
    auto expected = GetParam().calls;
    expected.push_back("doc next.doc x1");
    EXPECT_EQ(target.calls, expected);
}

// A failed open leaves nothing to close. A failure while printing or saving leads to the unsaved
// close, but a failed close is not followed by another attempt.
INSTANTIATE_TEST_SUITE_P(
    Cases, PrintRunWorkbookFailure,
    testing::Values(
        WorkbookFailureCase{"at_open", u"FAIL-OPEN.xls", {"open FAIL-OPEN.xls"}},
        WorkbookFailureCase{"at_print", u"FAIL-PRINT.xls", {"open FAIL-PRINT.xls", "printout", "close unsaved"}},
        WorkbookFailureCase{"at_save",
                            u"FAIL-SAVE.xls",
                            {"open FAIL-SAVE.xls", "printout", "printout", "save", "close unsaved"}},
        WorkbookFailureCase{"at_close",
                            u"FAIL-CLOSE.xls",
                            {"open FAIL-CLOSE.xls", "printout", "printout", "save", "close"}}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

}  // namespace
