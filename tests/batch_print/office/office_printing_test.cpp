// Word and Excel printing against the recording stand-ins, through real out-of-process COM.
#include "batch_print/office/office_printing.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <cwctype>
#include <mutex>
#include <optional>
#include <thread>

#include "batch_print/list/core/print_list.h"
#include "batch_print/office/stop_request_event.h"
#include "batch_print/run/core/print_run.h"
#include "batch_print/run/system_print_target.h"
#include "child_process.h"
#include "eventually.h"
#include "expected_calls.h"
#include "message_box_answerer.h"
#include "office_stand_in_test.h"
#include "win32/com_dispatch.h"
#include "win32/com_error.h"
#include "win32/com_message_filter.h"
#include "win32/message_loops.h"
#include "win32/unique_handle.h"
#include "win32/wide.h"

namespace {

using namespace office_stand_ins;
using namespace expected_calls;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;
using ::testing::SizeIs;

// Expected texts in these tests are UTF-8, and a failed comparison prints them readably that way.
std::string u8(const std::wstring& text) { return win32::to_utf8(text); }

// What may come back from an apartment, and what is refused when it compiles.
namespace crossing = batch_print::office_call_detail;
static_assert(crossing::may_cross<void> && crossing::may_cross<bool> && crossing::may_cross<long>);
static_assert(crossing::may_cross<std::wstring> && crossing::may_cross<std::u16string>);
// An object pointer may come back in a type that the crossing code knows and so can hand over
// properly between apartments.
static_assert(crossing::may_cross<win32::com_ptr<IDispatch>> && crossing::may_cross<batch_print::OfficeObject>);
// A COM pointer is valid only in its own apartment unless it is marshalled. A raw pointer owns
// nothing and is refused for that reason too.
static_assert(!crossing::may_cross<IDispatch*> && !crossing::may_cross<win32::com_ptr<IUnknown>>);
// Hides an interface pointer in a member. Such a type must be refused, because nothing would see
// the pointer inside and marshal it.
struct HoldsAnObject {
    win32::com_ptr<IDispatch> object;
};
// A VARIANT can hold an interface pointer as well, so it is refused whatever it holds at the time.
static_assert(!crossing::may_cross<HoldsAnObject> && !crossing::may_cross<win32::unique_variant>);

// A test name from a file name: its letters and digits.
template <typename Case>
std::string file_case_name(const ::testing::TestParamInfo<Case>& info) {
    // FAIL-OPEN.doc becomes FAILOPENdoc. Characters beyond ASCII are dropped as well, so the file
    // names in one table must still differ after that, or GoogleTest rejects the repeated name.
    std::string name;
    for (const wchar_t* c = info.param.file; *c; ++c)
        if (std::iswalnum(*c) && *c < 128) name += static_cast<char>(*c);
    return name;
}

// Notes each entry's outcome in the column's words.
class OutcomeRecorder : public batch_print::RunObserver {
public:
    // In the order the entries finished; the entry's index is not kept.
    std::vector<std::string> outcomes;
    void entry_finished(size_t, const batch_print::EntryOutcome& outcome) override {
        outcomes.push_back(u8(win32::wide(batch_print::outcome_text(outcome))));
    }
};

// The print run over the real adapter, as the tool drives it; the list holds full paths.
class OfficeRun {
public:
    // Runs the list on the calling thread and returns one text for each finished entry. Target,
    // recorder and event live for this run only, while excel lasts as long as the OfficeRun: an
    // Excel started here stays up until a test calls quit().
    std::vector<std::string> run(const batch_print::PrintList& list) {
        batch_print::SystemPrintTarget target(nullptr, {210, 297}, excel);
        OutcomeRecorder recorder;
        // Nothing requests this stop, so the run goes through the whole list.
        const batch_print::StopRequestEvent never;
        batch_print::run_print_list(list, u"", target, recorder, never);
        return recorder.outcomes;
    }
    std::vector<std::string> word(const std::wstring& path, int copies) { return run({{entry(copies, path)}}); }

    batch_print::ExcelAutomation excel;
};

class OfficeTest : public OfficeStandInTest {
protected:
    // GoogleTest makes a new fixture for each test, so no test starts with the Excel of another.
    OfficeRun office;
};

// ---- Word ----

class WordDocument : public OfficeTest, public ::testing::WithParamInterface<int> {};

// Prints one document through the run and then reads the log three ways: the calls with their
// arguments, the names looked up, and the processes started.
TEST_P(WordDocument, OneWordOpensOncePrintsEachCopyAndQuits) {
    const int copies = GetParam();
    const std::wstring path = document(L"报告 1.docx");

    EXPECT_THAT(office.word(path, copies), ElementsAre("已打印"));

    const auto entries = log.entries();
    EXPECT_THAT(summaries(invocations(entries)), ElementsAreArray(word_sequence(path, copies)));
    // Every member is looked up by the name the reference spells it with, its named arguments too.
    std::vector<std::string> asked;
    // Compared in order and with repeats: each call must have its own lookup, for the very name
    // that is then invoked.
    for (const LogEntry& entry : entries_of(entries, "names")) asked.push_back(entry.member);
    std::vector<std::string> members;
    for (const LogEntry& entry : invocations(entries)) members.push_back(entry.member);
    EXPECT_EQ(asked, members);
    const auto open_names = entries_of(entries, "names", "Open");
    // The named arguments are looked up together with the method itself, in one request.
    ASSERT_THAT(open_names, SizeIs(1));
    EXPECT_THAT(open_names[0].arguments,
                ElementsAre("ConfirmConversions", "ReadOnly", "AddToRecentFiles", "PasswordDocument",
                            "PasswordTemplate", "Revert", "Visible", "NoEncodingDialog"));
    const auto words = started_processes(entries, "Word");
    EXPECT_THAT(words, SizeIs(1));
    // Quit returns before the process has gone, so its end is waited for.
    EXPECT_TRUE(all_exited(words, 10s)) << "a Word was left running";
}

// With 0 copies the document is opened and closed without a PrintOut, and the entry still ends as
// 已打印.
INSTANTIATE_TEST_SUITE_P(Copies, WordDocument, ::testing::Values(3, 0));

// Printing changed the document (its fields were updated): the tool's Word closes it and quits
// without a question, as nothing the tool opened is ever saved by Word.
TEST_F(OfficeTest, AToolsDocumentThatPrintingChangedIsClosedAndItsWordQuitWithoutAQuestion) {
    // Scales the limits down to 6 s for opening, 30 s for printing and 3 s for other calls. A
    // question that blocked Word would then fail the test soon instead of holding it for a minute
    // or more.
    ScopedEnvironment short_limits(L"GRAVELIN_OFFICE_TIMEOUT_SCALE", L"0.05");
    const std::wstring path = document(L"FIELDS.doc");

    EXPECT_THAT(office.word(path, 1), ElementsAre("已打印"));

    const auto entries = log.entries();
    EXPECT_THAT(entries_of(entries, "dialog"), IsEmpty()) << "no question about saving the read-only document";
    EXPECT_THAT(summaries(invocations(entries)), ElementsAreArray(word_sequence(path, 1)));
    EXPECT_TRUE(all_exited(started_processes(entries, "Word"), 10s));
}

// One step that fails in Word, with the calls and the outcome that must follow from it.
struct WordFailure {
    const wchar_t* file;
    // When false, the path points to a file that does not exist.
    bool create_file;
    int copies;
    // Object and member of the first failing call in the log, joined by a space.
    const char* failing_step;
    const char* outcome;
    bool document_open;  // the document was open when the step failed
};

void PrintTo(const WordFailure& failure, std::ostream* out) { *out << u8(failure.file); }

class WordFailing : public OfficeTest, public ::testing::WithParamInterface<WordFailure> {};

// Finds the first failing call in the log, checks that it is the intended one, and compares
// everything after it with the clean-up alone.
TEST_P(WordFailing, IsSilentReachesTheRunWithWordsReasonAndStillQuitsTheWord) {
    const WordFailure failure = GetParam();
    const std::wstring path = failure.create_file ? document(failure.file) : folder.file(failure.file);
    // Must exist before the run, so that a message box would be noted and answered instead of
    // blocking the test.
    test_support::MessageBoxAnswerer boxes;

    EXPECT_THAT(office.word(path, failure.copies), ElementsAre(failure.outcome));

    EXPECT_THAT(boxes.seen(), IsEmpty());
    const auto calls = invocations(log.entries());
    const auto failed = std::find_if(calls.begin(), calls.end(), [](const LogEntry& e) { return !e.ok(); });
    ASSERT_NE(failed, calls.end());
    EXPECT_EQ(failed->object + " " + failed->member, failure.failing_step);
    // Close is expected only where Open had succeeded; after a failed Open there is no document to
    // close.
    std::vector<std::string> after(failure.document_open ? 1 : 0, "Word.Document call Close(I4:0)");
    after = concatenated(after, files_look("Word", {}), std::vector<std::string>{"Word.Application call Quit(I4:0)"});
    EXPECT_THAT(summaries({failed + 1, calls.end()}), ElementsAreArray(after))
        << "nothing is tried after the failing step but closing the document and quitting";
    EXPECT_TRUE(all_exited(started_processes(log.entries(), "Word"), 10s)) << "a Word was left running";
}

// FAIL-PRINT.doc asks for 2 copies but must not be tried a second time: after the first failed
// PrintOut only the close, the look and the quit may follow.
INSTANTIATE_TEST_SUITE_P(
    Steps, WordFailing,
    ::testing::Values(WordFailure{L"FAIL-OPEN.doc", true, 1, "Word.Documents Open",
                                  "失败：Word was unable to read this document. (0x800A03EC)", false},
                      WordFailure{L"missing.doc", false, 1, "Word.Documents Open", "失败：文件不存在", false},
                      WordFailure{L"PASSWORD.doc", true, 1, "Word.Documents Open", "失败：文档有密码保护", false},
                      WordFailure{L"FAIL-PRINT.doc", true, 2, "Word.Document PrintOut",
                                  "失败：The document could not be printed. (0x800A03EC)", true}),
    file_case_name<WordFailure>);

// ---- Excel, driven by the print run as the tool drives it ----

using ExcelWorkbooks = OfficeTest;

// Both workbooks go through one Excel. The guards therefore stand once at the head of the expected
// calls, before the two workbook sequences, and the quit comes only from the explicit call after
// the run.
TEST_F(ExcelWorkbooks, OneExcelOpensPrintsSavesAndClosesEachWorkbookThenQuitsAtShutdown) {
    const std::wstring first = document(L"book 1.xlsx");
    const std::wstring second = document(L"账目.xls");
    EXPECT_THAT(office.run({{entry(2, first)}, {entry(1, second)}}), ElementsAre("已打印", "已打印"));
    EXPECT_EQ(office.excel.quit().kind, batch_print::OfficeShutdownOutcome::Kind::Quit);

    const auto entries = log.entries();
    EXPECT_THAT(summaries(invocations(entries)),
                ElementsAreArray(concatenated(excel_settings, workbook_sequence(first, 2), workbook_sequence(second, 1),
                                              excel_quit)));
    // Each call must pass locale 0, whatever the user's locale is.
    for (const LogEntry& call : invocations(entries)) EXPECT_EQ(call.lcid, 0u) << call.summary();
    const auto excels = started_processes(entries, "Excel");
    EXPECT_THAT(excels, SizeIs(1));
    EXPECT_TRUE(all_exited(excels, 10s)) << "the tool's Excel was left running";
}

struct ExcelFailure {
    const wchar_t* file;
    std::vector<std::string> after_open;   // the calls on the opened workbook before its close; none: Open failed
    const char* outcome_start = "失败：";  // followed by Excel's reason
};

void PrintTo(const ExcelFailure& failure, std::ostream* out) { *out << u8(failure.file); }

class ExcelFailing : public OfficeTest, public ::testing::WithParamInterface<ExcelFailure> {};

// Runs a failing workbook and a sound one in the same list: the first must be closed without
// saving, and the Excel it leaves behind must serve the second.
TEST_P(ExcelFailing, ClosesTheOpenWorkbookUnsavedAndTheNextOneStillPrints) {
    const ExcelFailure failure = GetParam();
    const std::wstring failing = document(failure.file);
    const std::wstring next = document(L"next.xlsx");
    const auto outcomes = office.run({{entry(1, failing)}, {entry(1, next)}});
    office.excel.quit();

    ASSERT_THAT(outcomes, SizeIs(2));
    EXPECT_THAT(outcomes[0], ::testing::StartsWith(failure.outcome_start)) << "with Excel's reason";
    // This holds for the protected workbook too, since Excel reports it with its general error
    // number.
    EXPECT_THAT(outcomes[0], ::testing::EndsWith("(0x800A03EC)"));
    EXPECT_EQ(outcomes[1], "已打印");

    std::vector<std::string> failing_calls;
    if (failure.after_open.empty()) {
        // Invoke itself returns 0x80020009 (DISP_E_EXCEPTION), which the log shows; the number
        // 0x800A03EC in the outcome is the one Excel gives with the exception.
        failing_calls = concatenated(
            files_look("Excel", {}),
            std::vector<std::string>{"Excel.Application get Workbooks()", workbook_open(failing) + " -> 0x80020009"});
    } else {
        failing_calls = concatenated(workbook_opened(failing), failure.after_open,
                                     std::vector<std::string>{"Excel.Workbook call Close(BOOL:false)"});
    }
    // After the failing calls two looks at the open files stand in a row: one ends the failed
    // entry, and the other begins workbook_sequence for the next.
    EXPECT_THAT(summaries(invocations(log.entries())),
                ElementsAreArray(concatenated(excel_settings, failing_calls, files_look("Excel", {}),
                                              workbook_sequence(next, 1), excel_quit)));
    const auto excels = started_processes(log.entries(), "Excel");
    EXPECT_THAT(excels, SizeIs(1));
    EXPECT_TRUE(all_exited(excels, 10s)) << "the tool's Excel was left running";
}

// GoogleTest builds these rows when it registers the tests from main, after static initialisation.
// That is why they can use print_out, which is defined in another source file and has its value by
// then.
INSTANTIATE_TEST_SUITE_P(Steps, ExcelFailing,
                         ::testing::Values(ExcelFailure{L"FAIL-OPEN.xlsx", {}},
                                           ExcelFailure{L"FAIL-PRINT.xlsx", {print_out + " -> 0x80020009"}},
                                           // Every copy is out: the entry stays printed, not saved.
                                           ExcelFailure{L"FAIL-SAVE.xlsx",
                                                        {print_out, "Excel.Workbook get ReadOnly()",
                                                         "Excel.Workbook call Save() -> 0x80020009"},
                                                        "已打印，未保存："},
                                           ExcelFailure{L"PASSWORD.xlsx", {}}),
                         file_case_name<ExcelFailure>);

// A workbook that could only be opened read-only is printed like any other, but the save is left
// out and the entry's note says so.
TEST_F(ExcelWorkbooks, AWorkbookInUseElsewhereOpensReadOnlyPrintsAndIsClosedUnsaved) {
    const std::wstring in_use = document(L"INUSE.xlsx");
    batch_print::SystemPrintTarget target(nullptr, {210, 297}, office.excel);
    std::vector<batch_print::EntryOutcome> outcomes;
    // Keeps the whole outcome, because the note is checked here besides the text; OutcomeRecorder
    // keeps the text alone.
    struct Outcomes : batch_print::RunObserver {
        std::vector<batch_print::EntryOutcome>& seen;
        explicit Outcomes(std::vector<batch_print::EntryOutcome>& s) : seen(s) {}
        void entry_finished(size_t, const batch_print::EntryOutcome& outcome) override { seen.push_back(outcome); }
    } observer(outcomes);
    batch_print::run_print_list({{entry(2, in_use)}}, u"", target, observer, batch_print::StopRequestEvent());
    office.excel.quit();

    ASSERT_THAT(outcomes, SizeIs(1));
    EXPECT_EQ(u8(win32::wide(batch_print::outcome_text(outcomes[0]))), "已打印");
    EXPECT_EQ(u8(win32::wide(batch_print::record_note(outcomes[0]))), "未保存：工作簿只能以只读方式打开");
    const auto entries = log.entries();
    EXPECT_THAT(entries_of(entries, "dialog"), IsEmpty());
    // The answer to ReadOnly decides the ending: here Close(BOOL:false) follows it directly, where
    // an ordinary workbook gets Save and then Close with its arguments omitted.
    EXPECT_THAT(
        summaries(invocations(entries)),
        ElementsAreArray(concatenated(excel_settings, workbook_opened(in_use),
                                      std::vector<std::string>{print_out, print_out, "Excel.Workbook get ReadOnly()",
                                                               "Excel.Workbook call Close(BOOL:false)"},
                                      files_look("Excel", {}), excel_quit)))
        << "printed twice, not saved, closed unsaved";
    EXPECT_TRUE(all_exited(started_processes(entries, "Excel"), 10s));
}

// ---- The Office shutdown ----

using OfficeShutdown = OfficeTest;
using Shutdown = batch_print::OfficeShutdownOutcome::Kind;

// Shutting down must not start a program just to quit it: both calls report NothingToQuit, and the
// empty log shows that no server came up.
TEST_F(OfficeShutdown, StartsNoExcelAndNoWordWhenNoneIsThere) {
    batch_print::ExcelAutomation excel;
    EXPECT_EQ(excel.quit().kind, Shutdown::NothingToQuit);
    EXPECT_EQ(batch_print::quit_running_word().kind, Shutdown::NothingToQuit);

    EXPECT_FALSE(excel.started());
    EXPECT_THAT(log.entries(), IsEmpty()) << "no stand-in was started";
}

TEST_F(OfficeShutdown, QuitsTheRunningWord) {
    test_support::ChildProcess running_word(stand_in_program(kWordProgram));
    // The process needs time to register itself; asked too early, quit_running_word would find no
    // Word and the test would fail for the wrong reason.
    ASSERT_TRUE(wait_until_running(L"Word.Application", 10s));

    const auto outcome = batch_print::quit_running_word();
    EXPECT_EQ(outcome.kind, Shutdown::Quit);
    EXPECT_EQ(u8(win32::wide(outcome.program)), "Word");

    const auto entries = log.entries();
    EXPECT_THAT(summaries(entries_of(entries, "start")), ElementsAre("Word.Application start running()"))
        << "no other Word was started";
    // The three arguments are omitted, unlike the Quit(I4:0) for a Word the tool started: what
    // happens to the user's unsaved documents is left to Word.
    EXPECT_THAT(summaries(invocations(entries)), ElementsAre("Word.Application call Quit(OMITTED, OMITTED, OMITTED)"));
    EXPECT_TRUE(running_word.wait_for_exit(10s).has_value()) << "the running Word did not quit";
}

TEST_F(OfficeShutdown, AnExcelThatDoesNotQuitIsEndedAndSaysWhy) {
    // The quit falls under the limit for other calls, 60 s, so a scale of 0.05 gives the 3 s named
    // in the expected reason.
    ScopedEnvironment short_limits(L"GRAVELIN_OFFICE_TIMEOUT_SCALE", L"0.05");
    ScopedEnvironment hang(L"OFFICE_STAND_IN_HANG_QUIT", L"1");
    // An Excel has to be up before its quit can hang, hence the ordinary print first.
    ASSERT_THAT(office.run({{entry(1, document(L"book.xlsx"))}}), ElementsAre("已打印"));

    const auto outcome = office.excel.quit();

    EXPECT_EQ(outcome.kind, Shutdown::Failed);
    EXPECT_EQ(u8(win32::wide(outcome.reason)), "Excel 在 3 秒内没有响应");
    EXPECT_TRUE(all_exited(started_processes(log.entries(), "Excel"), 10s)) << "the tool's Excel was ended";
}

// ---- Automation calls and the message filter ----

using Automation = OfficeTest;

// Makes calls that must fail and checks which HRESULT arrives: the server's own number and text
// where it raised an exception, the standard dispatch errors where the call did not fit the
// member.
TEST_F(Automation, FailingCallsRaiseWithTheServersResultAndText) {
    const auto word = win32::create_object(L"Word.Application");
    const auto documents = win32::get_object_property(word.get(), L"Documents");
    // Turns the exception into a value. If nothing is thrown it returns S_OK, so the comparison
    // that follows fails instead of passing unnoticed.
    const auto failure = [&](auto call) -> win32::com_error {
        try {
            call();
        } catch (const win32::com_error& error) {
            return error;
        }
        return win32::com_error(L"no failure", S_OK);
    };

    const auto missing = failure([&] { win32::call_method(documents.get(), L"Open", {folder.file(L"none.doc")}); });
    EXPECT_EQ(missing.result(), static_cast<HRESULT>(0x800A1436));
    EXPECT_EQ(missing.description(), L"Sorry, we couldn't find your file.");
    EXPECT_THAT(missing.what(), ::testing::HasSubstr("Sorry, we couldn't find your file."));

    // An unknown member, a missing path, a number given as the path, a method read as a property,
    // and a fourth argument for Quit, which takes three.
    EXPECT_EQ(failure([&] { win32::call_method(documents.get(), L"Reopen"); }).result(), DISP_E_UNKNOWNNAME);
    EXPECT_EQ(failure([&] { win32::call_method(documents.get(), L"Open"); }).result(), DISP_E_PARAMNOTOPTIONAL);
    EXPECT_EQ(failure([&] { win32::call_method(documents.get(), L"Open", {7}); }).result(), DISP_E_TYPEMISMATCH);
    EXPECT_EQ(failure([&] { win32::get_property(word.get(), L"Quit"); }).result(), DISP_E_MEMBERNOTFOUND);
    EXPECT_EQ(failure([&] {
                  win32::call_method(word.get(), L"Quit", {win32::omitted, win32::omitted, win32::omitted, 1});
              }).result(),
              DISP_E_BADPARAMCOUNT);

    // This test made the Word itself, so it has to quit it as well.
    win32::call_method(word.get(), L"Quit");
}

// The stand-ins take arguments as a server that converts them to its parameters' types: a Null is
// a value, not a left-out argument, and no Boolean takes it. And Open hands back a document that is
// open already ("False to activate the open document").
TEST_F(Automation, AStandInRefusesANullForAnOptionalArgumentAndOpensAnOpenDocumentNoMore) {
    const auto excel = win32::create_object(L"Excel.Application");
    const auto workbooks = win32::get_object_property(excel.get(), L"Workbooks");
    // Invoke is called directly here, because the test needs to place a VT_NULL among the
    // arguments itself.
    DISPID open = DISPID_UNKNOWN;
    wchar_t open_name[] = L"Open";
    LPOLESTR names[] = {open_name};
    ASSERT_EQ(workbooks->GetIDsOfNames(IID_NULL, names, 1, 0, &open), S_OK);
    win32::unique_variant file, update_links, read_only;  // rgvarg holds them last to first
    file.get().vt = VT_BSTR;
    file.get().bstrVal = ::SysAllocString(document(L"book.xlsx").c_str());
    update_links.get().vt = VT_I4;
    update_links.get().lVal = 0;
    read_only.get().vt = VT_NULL;
    // Plain bitwise copies: the unique_variant objects still own the string and must outlive the
    // call, and the array must not be cleared.
    VARIANT arguments[] = {read_only.get(), update_links.get(), file.get()};
    DISPPARAMS parameters{arguments, nullptr, 3, 0};
    win32::unique_variant result;
    // Starts at a value the call would not give, so an index that was not written shows up. The
    // expected 0 is the position in the reversed array, where ReadOnly comes first.
    UINT argument_error = 99;
    EXPECT_EQ(
        workbooks->Invoke(open, IID_NULL, 0, DISPATCH_METHOD, &parameters, result.put(), nullptr, &argument_error),
        DISP_E_TYPEMISMATCH);
    EXPECT_EQ(argument_error, 0u) << "the Null given for ReadOnly";
    // The refused call must not have opened anything.
    EXPECT_EQ(win32::get_property(workbooks.get(), L"Count").get().lVal, 0);
    win32::call_method(excel.get(), L"Quit");

    const auto word = win32::create_object(L"Word.Application");
    const auto documents = win32::get_object_property(word.get(), L"Documents");
    const std::wstring path = document(L"a.doc");
    const auto first = win32::call_object_method(documents.get(), L"Open", {path});
    // Asks for the same path again; the count of 1 below shows that no second document was made.
    const auto again = win32::call_object_method(documents.get(), L"Open", {path}, {{L"Revert", 6, false}});
    EXPECT_EQ(win32::get_property(documents.get(), L"Count").get().lVal, 1);
    // COM promises a stable pointer only for IUnknown. The two IDispatch pointers could differ for
    // one object, so identity is compared this way.
    win32::com_ptr<IUnknown> first_identity, again_identity;
    first->QueryInterface(IID_IUnknown, first_identity.put_void());
    again->QueryInterface(IID_IUnknown, again_identity.put_void());
    EXPECT_EQ(first_identity.get(), again_identity.get()) << "the document that was open already";
    win32::call_method(word.get(), L"Quit");
}

// The stand-ins notice an open that a real Office would add to the recent files.
TEST_F(Automation, AnOpenThatDoesNotRefuseTheRecentFilesIsLogged) {
    const std::wstring kept = document(L"kept.doc");
    const std::wstring not_kept = document(L"not kept.doc");
    const auto word = win32::create_object(L"Word.Application");
    const auto documents = win32::get_object_property(word.get(), L"Documents");
    // Opened without AddToRecentFiles, so this one must be logged; the next call passes false and
    // must not be.
    win32::call_method(documents.get(), L"Open", {kept});
    win32::call_method(documents.get(), L"Open", {not_kept}, {{L"AddToRecentFiles", 3, false}});
    win32::call_method(word.get(), L"Quit");
    const auto excel = win32::create_object(L"Excel.Application");
    const auto workbooks = win32::get_object_property(excel.get(), L"Workbooks");
    const std::wstring book = document(L"book.xlsx");
    win32::call_method(workbooks.get(), L"Open", {book});
    win32::call_method(excel.get(), L"Quit");

    // Only the two opens that left the argument out may appear, one for Word and one for Excel,
    // with the full path as the first argument.
    std::vector<std::string> recent;
    for (const LogEntry& entry : entries_of(log.entries(), "recent-files"))
        recent.push_back(entry.object + " " + entry.arguments.at(0));
    EXPECT_THAT(recent, ElementsAre("Word.Documents " + u8(kept), "Excel.Workbooks " + u8(book)));
}

TEST_F(Automation, CallsThatABusyServerRefusesAreRetried) {
    // The server turns away three calls before it accepts; the count of reject entries below
    // checks this number.
    ScopedEnvironment busy(L"OFFICE_STAND_IN_BUSY", L"3");
    const std::wstring path = document(L"busy.doc");

    EXPECT_THAT(office.word(path, 1), ElementsAre("已打印"));

    const auto entries = log.entries();
    EXPECT_THAT(entries_of(entries, "reject"), SizeIs(3));
    // The refused attempts do not count as invocations, so the sequence is the same as with a
    // server that is not busy.
    EXPECT_THAT(summaries(invocations(entries)), ElementsAreArray(word_sequence(path, 1)));
}

// The second argument is the time already spent in milliseconds. A result of 100 means to try
// again after 100 ms, and -1 gives the call up. The border is exact: 29999 still retries, 30000
// does not, and a server that rejects outright is given up at once.
TEST(MessageFilter, RetriesAServerThatSaysRetryLaterForThirtySeconds) {
    // The new object starts with one reference; attach takes it over without adding another.
    win32::com_ptr<IMessageFilter> filter = win32::com_ptr<IMessageFilter>::attach(new win32::message_filter());
    EXPECT_EQ(filter->RetryRejectedCall(nullptr, 0, SERVERCALL_RETRYLATER), 100u);
    EXPECT_EQ(filter->RetryRejectedCall(nullptr, 29999, SERVERCALL_RETRYLATER), 100u);
    EXPECT_EQ(filter->RetryRejectedCall(nullptr, 30000, SERVERCALL_RETRYLATER), static_cast<DWORD>(-1));
    EXPECT_EQ(filter->RetryRejectedCall(nullptr, 0, SERVERCALL_REJECTED), static_cast<DWORD>(-1));
}

// A window of this thread that notes whether a message reached it while a call was waiting.
struct MessageProbe {
    // On WM_APP, notes whether the test was inside the print call, notes the last call logged so
    // far, and then sets the event that lets the print out end.
    static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
        if (message == WM_APP) {
            // The pointer is stored only after the window exists, so it is read for WM_APP alone;
            // messages sent during creation go to DefWindowProcW.
            auto* probe = reinterpret_cast<MessageProbe*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
            probe->handled_during_call = probe->inside_call;
            const auto calls = invocations(probe->log->entries());
            probe->last_call_before = calls.empty() ? "" : calls.back().summary();
            ::SetEvent(probe->print_may_end);
            return 0;
        }
        return ::DefWindowProcW(window, message, wparam, lparam);
    }

    const StandInLog* log = nullptr;
    HANDLE print_may_end = nullptr;
    // Needs no lock: the procedure runs on the thread that created the window, which is also the
    // one that sets this flag.
    bool inside_call = false;
    // Stays empty if the message was not handled at all, which the test can tell from handled too
    // late (false).
    std::optional<bool> handled_during_call;
    std::string last_call_before;
};

// Shows that the calling thread keeps handling window messages during a long COM call. The print
// out ends only when the probe has handled its message, so the order does not depend on timing.
TEST_F(Automation, WindowMessagesAreHandledWhileWordPrints) {
    const std::wstring path = document(L"SLOW-PRINT.doc");
    WNDCLASSW window_class{};
    window_class.lpfnWndProc = MessageProbe::procedure;
    window_class.hInstance = ::GetModuleHandleW(nullptr);
    window_class.lpszClassName = L"OfficeMessageProbe";
    ::RegisterClassW(&window_class);
    // The stand-in's print out lasts until the probe has handled its message.
    const wchar_t* const print_until = L"OfficeMessageProbePrintMayEnd";
    // Named, so that another process can open it; manual reset and not set at first, so the print
    // out waits and the event stays set once it has fired.
    const win32::unique_handle print_may_end(::CreateEventW(nullptr, TRUE, FALSE, print_until));
    ASSERT_TRUE(print_may_end);
    ScopedEnvironment until(L"OFFICE_STAND_IN_PRINT_UNTIL", print_until);
    MessageProbe probe;
    probe.log = &log;
    probe.print_may_end = print_may_end.get();
    HWND window = ::CreateWindowW(L"OfficeMessageProbe", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                  window_class.hInstance, nullptr);
    ASSERT_TRUE(window);
    ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&probe));

    // Posted while the (slow) print out runs in Word: once the stand-in logged its beginning.
    std::thread poster([&] {
        // Waits up to 20 s for the print out to begin; after that the message is posted all the
        // same, so the test does not hang here.
        test_support::eventually([&] { return !entries_of(log.entries(), "slow", "PrintOut").empty(); }, 20s);
        ::PostMessageW(window, WM_APP, 0, 0);
    });
    probe.inside_call = true;
    office.word(path, 1);
    probe.inside_call = false;
    // The poster uses the window and the log, so it must be done before the window is destroyed.
    poster.join();
    win32::process_pending_messages();  // the probe's message, if the call did not handle it
    ::DestroyWindow(window);

    EXPECT_EQ(probe.handled_during_call, std::optional<bool>(true));
    const auto calls = word_sequence(path, 1);
    // In word_sequence the call before the first PrintOut is the FullName read by the look at the
    // open files. If that is the last one logged when the message arrives, the print out had not
    // finished.
    const auto print = std::find(calls.begin(), calls.end(), "Word.Document call PrintOut(Background=BOOL:false)");
    ASSERT_NE(print, calls.begin());
    EXPECT_EQ(probe.last_call_before, *(print - 1)) << "handled while the print out was still running";
}

// ---- Calls that Office does not answer ----

namespace hanging {

// Notes which programs the run was told it waits for.
class WaitRecorder : public batch_print::OfficeWaitListener {
public:
    // Called when a call has taken so long that the user should be told; keeps the names in order,
    // repeats included.
    void waiting_for(const wchar_t* program) override { programs.push_back(u8(program)); }

    std::vector<std::string> programs;
};

// Stops the run when told that the run waits, as the stop button does.
class StopWhenWaiting : public WaitRecorder {
public:
    StopWhenWaiting(batch_print::StopRequestEvent& stop, const StandInLog& log) : stop_(stop), log_(log) {}

    // Notes the program, checks which process owns the window in front, and requests the stop. The
    // processes are read from the log before that, so the check thread works on its own copy of
    // the list.
    void waiting_for(const wchar_t* program) override {
        WaitRecorder::waiting_for(program);
        HWND front = ::GetForegroundWindow();
        DWORD owner = 0;
        ::GetWindowThreadProcessId(front, &owner);
        const auto words = started_processes(log_.entries(), "Word");
        // The front window must belong to a Word process from the log, which the dialog's owner
        // is.
        dialog_in_front = words.count(owner) == 1;
        stop_.request();
        // The stand-in is ended at once, not after the call's limit: the run's wait gives the
        // call up when this returns, and the check runs beside it.
        check_ = std::thread([this, words] { ended_at_once = all_exited(words, 20s); });
    }
    // Joins for a test that left early; destroying a running std::thread would end the program.
    ~StopWhenWaiting() override { joined(); }
    // Once the run has returned.
    void joined() {
        // Nothing was started if no wait was reported, and a second call, as from the destructor,
        // must do nothing.
        if (check_.joinable()) check_.join();
    }

    bool dialog_in_front = false;
    // Written by the check thread; its final value is there only after joined().
    std::atomic<bool> ended_at_once = false;

private:
    std::thread check_;
    batch_print::StopRequestEvent& stop_;
    const StandInLog& log_;
};

using OfficeHanging = OfficeTest;

// The first document hangs in a dialog. The listener requests the stop when it is told of the
// wait, the run gives the call up and ends that Word, and the second document must not be begun.
TEST_F(OfficeHanging, StopWhileWordWaitsInADialogAbandonsTheCallEndsThatWordAndStopsTheRun) {
    const std::wstring hanging = document(L"HANG-OPEN.doc");
    const std::wstring after = document(L"after.doc");
    // One event serves both sides: the target gives up the waiting call by it, and the run skips
    // the remaining entries by it.
    batch_print::StopRequestEvent stop;
    StopWhenWaiting listener(stop, log);
    batch_print::SystemPrintTarget target(nullptr, {210, 297}, office.excel, batch_print::PictureFailureMessage::Shown,
                                          {&stop, &listener});
    OutcomeRecorder recorder;

    batch_print::run_print_list({{entry(1, hanging)}, {entry(1, after)}}, u"", target, recorder, stop);
    // The check thread may still be waiting for the process to end, so its result is read only
    // after this.
    listener.joined();

    EXPECT_THAT(listener.programs, ElementsAre("Word")) << "told once, after 5 s, which program the run waits for";
    EXPECT_TRUE(listener.dialog_in_front) << "the stand-in's dialog was brought to the front";
    EXPECT_TRUE(listener.ended_at_once) << "the waiting Word was ended when the stop came";
    EXPECT_THAT(recorder.outcomes, ElementsAre("未打印：已停止", "未打印：已停止"));
    const auto entries = log.entries();
    EXPECT_THAT(entries_of(entries, "dialog"), SizeIs(1));
    EXPECT_THAT(started_processes(entries, "Word"), SizeIs(1)) << "no Word started after the stop";
    EXPECT_TRUE(all_exited(started_processes(entries, "Word"), 10s));
}

// Presses stop as a click on the stop button does: a message posted to a window of the run's
// thread, once the stand-in sits in its dialog and before the run was told that it waits.
class EarlyStop {
public:
    // Creates the button window on the calling thread, which must be the one that runs the list,
    // and starts the watcher only when button_ is set.
    EarlyStop(batch_print::StopRequestEvent& stop, const StandInLog& log, const WaitRecorder& listener)
        : stop_(stop), listener_(listener) {
        WNDCLASSW window_class{};
        window_class.lpfnWndProc = on_message;
        window_class.hInstance = ::GetModuleHandleW(nullptr);
        window_class.lpszClassName = L"EarlyStopButton";
        ::RegisterClassW(&window_class);
        button_ = ::CreateWindowW(L"EarlyStopButton", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, window_class.hInstance,
                                  nullptr);
        ::SetWindowLongPtrW(button_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        // Looks for the dialog's log entry every 50 ms and then posts the press. It ends as well
        // when done_ is set, so a run without a dialog does not leave it looping.
        watcher_ = std::thread([this, &log] {
            while (!done_ && entries_of(log.entries(), "dialog").empty()) std::this_thread::sleep_for(50ms);
            ::PostMessageW(button_, WM_APP, 0, 0);
        });
    }
    // The order matters: first the flag, so that the watcher leaves its loop; then the join, so
    // that it no longer uses the window; then the window, which only this thread can destroy.
    ~EarlyStop() {
        done_ = true;
        watcher_.join();
        ::DestroyWindow(button_);
    }
    bool pressed = false;
    // True only if the listener had not been told of a wait when the press arrived; the test
    // proves nothing about the early stop without it.
    bool pressed_before_notice = false;

private:
    static LRESULT CALLBACK on_message(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
        auto* self = reinterpret_cast<EarlyStop*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
        // Only the first press counts. Messages that come before the pointer is stored take this
        // way too, as self is still null then.
        if (message != WM_APP || !self || self->pressed) return ::DefWindowProcW(window, message, wparam, lparam);
        self->pressed = true;
        self->pressed_before_notice = self->listener_.programs.empty();
        self->stop_.request();
        return 0;
    }

    batch_print::StopRequestEvent& stop_;
    const WaitRecorder& listener_;
    HWND button_ = nullptr;
    // Atomic, because the destructor sets it while the watcher thread reads it.
    std::atomic<bool> done_ = false;
    std::thread watcher_;
};

// Ends the stand-ins if the run has not returned within a minute, and says so.
class Watchdog {
public:
    // The thread sleeps until the destructor reports the end or 60 s have passed. In the second
    // case it ends each logged Word, so that the waiting call fails and the test can finish with a
    // message instead of hanging.
    explicit Watchdog(const StandInLog& log)
        : thread_([this, &log] {
              std::unique_lock lock(mutex_);
              // Returns true as soon as done_ is set, and false only when the time ran out with
              // done_ still unset.
              if (changed_.wait_for(lock, 60s, [this] { return done_; })) return;
              fired = true;
              for (const unsigned long pid : started_processes(log.entries(), "Word")) {
                  if (HANDLE process = ::OpenProcess(PROCESS_TERMINATE, FALSE, pid)) {
                      ::TerminateProcess(process, 1);
                      ::CloseHandle(process);
                  }
              }
          }) {}
    ~Watchdog() {
        {
            // done_ changes under the lock, so the change cannot fall between the thread's check
            // and its wait, where the notification would be lost.
            std::lock_guard lock(mutex_);
            done_ = true;
        }
        changed_.notify_one();
        thread_.join();
    }
    // The test reads it while the thread may be setting it, hence atomic.
    std::atomic<bool> fired = false;

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool done_ = false;
    // Declared last on purpose: members are built in this order, and the thread uses the mutex,
    // the condition, done_ and fired from its first moment.
    std::thread thread_;
};

// Presses stop while Word already hangs in its dialog but before the run reported a wait. The
// request must not be forgotten: the call has to be given up when the notice comes, not at its
// limit.
TEST_F(OfficeHanging, StopBeforeTheNoticeGivesTheCallUpAtTheNotice) {
    // Limits far beyond the watchdog's minute: only the stop can end the call in time.
    ScopedEnvironment long_limits(L"GRAVELIN_OFFICE_TIMEOUT_SCALE", L"10");
    // At scale 10 an open may take 120 s times 10, so 20 minutes, well past the 60 s of the
    // watchdog.
    const std::wstring hanging = document(L"HANG-OPEN.doc");
    const std::wstring after = document(L"after.doc");
    batch_print::StopRequestEvent stop;
    WaitRecorder listener;
    batch_print::SystemPrintTarget target(nullptr, {210, 297}, office.excel, batch_print::PictureFailureMessage::Shown,
                                          {&stop, &listener});
    OutcomeRecorder recorder;
    {
        // Both helpers last only for this block; leaving it, also through the ASSERT below, joins
        // their threads before stop and the log go away.
        const EarlyStop early(stop, log, listener);
        const Watchdog watchdog(log);
        batch_print::run_print_list({{entry(1, hanging)}, {entry(1, after)}}, u"", target, recorder, stop);
        ASSERT_TRUE(early.pressed_before_notice) << "pressed at all: " << early.pressed;
        // Read inside the block, while the watchdog still exists.
        EXPECT_FALSE(watchdog.fired) << "the call waited past the notice although stop was pressed";
    }
    EXPECT_THAT(listener.programs, ElementsAre("Word"));
    EXPECT_THAT(recorder.outcomes, ElementsAre("未打印：已停止", "未打印：已停止"));
    // One process in all: the entry after the stop must not start a Word of its own.
    EXPECT_THAT(started_processes(log.entries(), "Word"), SizeIs(1)) << "no Word started after the stop";
    EXPECT_TRUE(all_exited(started_processes(log.entries(), "Word"), 10s));
}

}  // namespace hanging

}  // namespace

namespace {
// Uses the Word adapter directly, without a run, and compares the process it believes to be its
// own with the one that the server logged for itself.
TEST_F(OfficeTest, TheToolsOwnOfficeProcessIsLearntWhenItIsCreated) {
    batch_print::WordAutomation word;
    word.open_document(document(L"a.doc"));
    const auto words = started_processes(log.entries(), "Word");
    // With exactly one process in the log, the first element is the one to compare with.
    ASSERT_THAT(words, SizeIs(1));
    EXPECT_TRUE(word.process().known());
    EXPECT_EQ(word.process().id(), *words.begin());
}
}  // namespace
