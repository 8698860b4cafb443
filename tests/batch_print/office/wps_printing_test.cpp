// Documents and workbooks through WPS Office where Word or Excel is missing, and Office or WPS in
// the user's hands: the recording stand-ins registered under the WPS identifiers and file names
// (and WPS under Office's identifiers), through real out-of-process COM. In a Wine prefix of its
// own, as each test chooses which servers are registered.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "batch_print/list/core/print_list.h"
#include "batch_print/office/office_printing.h"
#include "batch_print/office/office_process.h"
#include "batch_print/run/core/print_run.h"
#include "batch_print/run/system_print_target.h"
#include "child_process.h"
#include "expected_calls.h"
#include "gravelin_test_support.h"
#include "office_stand_in_test.h"
#include "scratch_folder.h"
#include "win32/com_apartment.h"
#include "win32/com_dispatch.h"
#include "win32/unique_handle.h"
#include "win32/wide.h"

namespace {

using namespace office_stand_ins;
using namespace expected_calls;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;
using ::testing::SizeIs;

// With a parenthesis after it, u8 is an ordinary identifier; only directly before a quote or R
// does it become a literal prefix.
std::string u8(const std::wstring& text) { return win32::to_utf8(text); }
std::string u8(const std::u16string& text) { return win32::to_utf8(win32::wide(text)); }

// The stand-in program and the identifier it is registered under.
using Server = std::pair<std::wstring, std::wstring>;
const Server kWordItself{kWordProgram, L"Word.Application"};
const Server kExcelItself{kExcelProgram, L"Excel.Application"};
const Server kWpsWriter{kWpsWriterProgram, L"KWPS.Application"};
const Server kWpsSpreadsheet{kWpsSpreadsheetProgram, L"KET.Application"};
// WPS standing in for Microsoft Office under its identifiers.
const Server kWpsAsWord{kWpsWriterProgram, L"Word.Application"};
const Server kWpsAsExcel{kWpsSpreadsheetProgram, L"Excel.Application"};

// Exactly these servers are registered; every other Office or WPS identifier is not.
bool register_only(const std::vector<Server>& servers, Registration how = Registration::View64) {
    for (const wchar_t* prog_id : {L"Word.Application", L"KWPS.Application", L"WPS.Application"})
        if (!unregister_stand_in(kWordProgram, prog_id)) return false;
    for (const wchar_t* prog_id : {L"Excel.Application", L"KET.Application", L"ET.Application"})
        if (!unregister_stand_in(kExcelProgram, prog_id)) return false;
    for (const auto& [program, prog_id] : servers)
        if (!register_stand_in(program, prog_id, how)) return false;
    return true;
}

// The identifiers the stand-ins were started under, in order ("embedding KWPS.Application").
std::vector<std::string> started_as(const std::vector<LogEntry>& entries) {
    std::vector<std::string> names;
    // The identifier is the first argument of the start entry; without arguments the object's name
    // stands in, so arguments[0] is not read from an empty list.
    for (const LogEntry& start : entries_of(entries, "start"))
        names.push_back(start.member + " " + (start.arguments.empty() ? start.object : start.arguments[0]));
    return names;
}

// Each entry's outcome in the column's words and the record's note, as "outcome | note".
class OutcomeRecorder : public batch_print::RunObserver {
public:
    std::vector<std::string> outcomes;
    void entry_finished(size_t, const batch_print::EntryOutcome& outcome) override {
        // The separator is added even when the note is empty, so an entry with nothing to note
        // reads "已打印 | " with the trailing space.
        outcomes.push_back(u8(batch_print::outcome_text(outcome)) + " | " + u8(batch_print::record_note(outcome)));
    }
};

int number_of(IDispatch* object, const wchar_t* name) {
    return win32::number_of(win32::get_property(object, name), name);
}

// The files open in a running instance, each as "name saved" or "name unsaved".
std::vector<std::string> files_in(const std::wstring& prog_id, const wchar_t* collection) {
    const auto application = win32::get_running_object(prog_id);
    if (!application) return {"(not running)"};
    const auto files = win32::get_object_property(application.get(), collection);
    std::vector<std::string> seen;
    for (int i = 1; i <= number_of(files.get(), L"Count"); ++i) {
        const auto file = win32::item_of(files.get(), i);
        const std::wstring path = win32::text_of(win32::get_property(file.get(), L"FullName"), L"FullName");
        seen.push_back(u8(path.substr(path.find_last_of(L'\\') + 1)) +
                       (number_of(file.get(), L"Saved") ? " saved" : " unsaved"));
    }
    return seen;
}

// What a user does in a running instance: shows its window, opens a file of theirs there and
// changes it without saving.
void work_in(const std::wstring& prog_id, const wchar_t* collection, const std::wstring& file) {
    const win32::com_apartment apartment;
    const auto application = win32::get_running_object(prog_id);
    if (!application) return;
    win32::put_property(application.get(), L"Visible", true);
    const auto files = win32::get_object_property(application.get(), collection);
    const auto opened = win32::call_object_method(files.get(), L"Open", {file});
    win32::put_property(opened.get(), L"Saved", false);
}

class WpsTest : public OfficeStandInTest {
protected:
    // The print run over the real adapter, as the tool drives it.
    std::vector<std::string> run(const batch_print::PrintList& list) {
        batch_print::SystemPrintTarget target(nullptr, {210, 297}, excel);
        OutcomeRecorder recorder;
        const batch_print::StopRequest never;
        batch_print::run_print_list(list, u"", target, recorder, never);
        return recorder.outcomes;
    }
    // The same, then the Office shutdown's Excel part.
    std::vector<std::string> run_and_close(const batch_print::PrintList& list) {
        const auto outcomes = run(list);
        excel.quit();
        return outcomes;
    }

    batch_print::ExcelAutomation excel;
};

// ---- where only WPS is installed ----

// An automatic run of the real Gravelin.exe over these entries of the folder; its exit code.
std::optional<DWORD> automatic_run(const test_support::ScratchFolder& temp, const test_support::ScratchFolder& docs,
                                   const std::vector<std::wstring>& entries) {
    // Both input files must be in place before the program starts. The last two values are the
    // page size that the fixture's run also uses.
    test_support::write_file(
        temp.file(L"GravelinParaSP.Dat"),
        gravelin_test::utf8_with_mark({docs.path(), L"1", L"40", L"30", L"700", L"500", L"210", L"297"}));
    test_support::write_file(temp.file(L"GravelinDataSP.Dat"), gravelin_test::utf8_with_mark(entries));
    // Drops the last character of the path, which is taken to be the trailing separator.
    auto temp_folder = temp.path();
    temp_folder.pop_back();
    // TMP and TEMP point the program at the scratch folder, where it finds the two files and
    // leaves the record that the tests read.
    test_support::ChildProcess gravelin(gravelin_test::gravelin_program(),
                                        {{L"TMP", temp_folder}, {L"TEMP", temp_folder}});
    return gravelin.wait_for_exit(120s);
}

// The real Gravelin.exe: the record names the program that printed each entry.
TEST_F(WpsTest, WhereOnlyWpsIsInstalledADocumentAndAWorkbookOfTwoCopiesPrintThroughItWithTheGuards) {
    ASSERT_TRUE(register_only({kWpsWriter, kWpsSpreadsheet}));
    const std::wstring doc = document(L"报告.docx");
    const std::wstring book = document(L"账目.xlsx");
    test_support::ScratchFolder temp;
    ASSERT_EQ(automatic_run(temp, folder, {L"   2  报告.docx", L"   2  账目.xlsx"}), 0u)
        << "the automatic run ends by itself";

    const auto entries = log.entries();
    EXPECT_THAT(started_as(entries), ElementsAre("embedding KWPS.Application", "embedding KET.Application"));
    EXPECT_THAT(summaries(invocations(entries)), ElementsAreArray(concatenated(word_sequence(doc, 2), excel_settings,
                                                                               workbook_sequence(book, 2), excel_quit)))
        << "the same calls as to Word and Excel; whose the instance is asked before every close and quit";
    EXPECT_THAT(entries_of(entries, "recent-files"), IsEmpty());

    const auto record = gravelin_test::record_fields_after_time(gravelin_test::record_lines(temp));
    ASSERT_EQ(record.size(), 4u);
    EXPECT_THAT(record[1], ::testing::MatchesRegex("entry\t1/2\tcopies 2\t.*报告\\.docx\t已打印\tWPS 文字"));
    EXPECT_THAT(record[2], ::testing::MatchesRegex("entry\t2/2\tcopies 2\t.*账目\\.xlsx\t已打印\tWPS 表格"));
    EXPECT_TRUE(all_exited(started_processes(entries), 15s)) << "the tool's WPS programs were quit";
}

// The record of a failed Office shutdown names the WPS program too.
TEST_F(WpsTest, AWpsSpreadsheetThatDoesNotQuitAtCloseIsEndedAndTheRecordNamesIt) {
    ASSERT_TRUE(register_only({kWpsSpreadsheet}));
    const ScopedEnvironment short_limits(L"GRAVELIN_OFFICE_TIMEOUT_SCALE", L"0.05");
    const ScopedEnvironment hang(L"OFFICE_STAND_IN_HANG_QUIT", L"1");
    document(L"b.xlsx");
    test_support::ScratchFolder temp;
    ASSERT_EQ(automatic_run(temp, folder, {L"   1  b.xlsx"}), 0u) << "the automatic run ends by itself";

    const auto record = gravelin_test::record_fields_after_time(gravelin_test::record_lines(temp));
    ASSERT_EQ(record.size(), 4u);
    EXPECT_THAT(record[1], ::testing::MatchesRegex("entry\t1/1\tcopies 1\t.*b\\.xlsx\t已打印\tWPS 表格"));
    EXPECT_THAT(record[3], ::testing::StartsWith("office shutdown\tWPS 表格\tfailed\tWPS 表格 在 "));
    EXPECT_TRUE(all_exited(started_processes(log.entries(), "Excel"), 15s)) << "the tool's WPS was ended";
}

// ---- where Word and Excel are installed beside WPS ----

TEST_F(WpsTest, WhereWordAndExcelAreInstalledTheyPrintAndWpsIsNeverStarted) {
    // All four are registered, so the choice between Office and WPS is really put to the test.
    ASSERT_TRUE(register_only({kWordItself, kExcelItself, kWpsWriter, kWpsSpreadsheet}));
    // The note stays empty when Word or Excel prints; it names the program only for WPS.
    EXPECT_THAT(run_and_close({{entry(1, document(L"a.doc"))}, {entry(1, document(L"b.xlsx"))}}),
                ElementsAre("已打印 | ", "已打印 | "));
    const auto entries = log.entries();
    EXPECT_THAT(started_as(entries), ElementsAre("embedding Word.Application", "embedding Excel.Application"));
    EXPECT_THAT(entries_of(entries, "call", "Quit"), SizeIs(2));
}

// ---- WPS under Office's identifiers ----

// WPS can register itself as "Word.Application" and "Excel.Application": it is told by its
// program, named as WPS, and the user's is never quit, not even by the Office shutdown that quits
// a running Word. The real Gravelin.exe, so the record shows it.
TEST_F(WpsTest, AWpsRegisteredAsOfficeIsHandledAsWpsAndTheUsersIsNeverQuit) {
    ASSERT_TRUE(register_only({kWpsAsWord, kWpsAsExcel}));
    const std::wstring mine = document(L"mine.doc");
    UsersStandIn users_writer(kWpsWriterProgram, L"/Shared \"/Open:" + mine + L"\"");
    ASSERT_TRUE(users_writer.ready());
    document(L"a.doc");
    document(L"b.xlsx");
    test_support::ScratchFolder temp;
    ASSERT_EQ(automatic_run(temp, folder, {L"   1  a.doc", L"   1  b.xlsx"}), 0u) << "the automatic run ends by itself";

    const auto record = gravelin_test::record_fields_after_time(gravelin_test::record_lines(temp));
    ASSERT_EQ(record.size(), 5u);
    EXPECT_THAT(
        record[1],
        ::testing::MatchesRegex(
            "entry\t1/2\tcopies 1\t.*a\\.doc\t已打印\tWPS 文字；WPS 文字 left running \\(in the user's hands\\)"));
    EXPECT_THAT(record[2], ::testing::MatchesRegex("entry\t2/2\tcopies 1\t.*b\\.xlsx\t已打印\tWPS 表格"));
    EXPECT_EQ(record[4], "office shutdown\tWPS 文字\tleft running (in the user's hands)");
    const auto entries = log.entries();
    const auto quits = entries_of(entries, "call", "Quit");
    ASSERT_THAT(quits, SizeIs(1)) << "only the tool's own spreadsheet is quit";
    EXPECT_EQ(quits[0].object, "Excel.Application");
    EXPECT_TRUE(users_writer.running());
    EXPECT_THAT(files_in(L"Word.Application", L"Documents"), ElementsAre("mine.doc saved"));
}

// ---- the user's own WPS ----

// The user has the WPS writer and spreadsheet open, each with a file of their own, their window
// in front; a creation attaches to them, as WPS does.
TEST_F(WpsTest, TheUsersRunningWpsPrintsTheEntriesButIsNeverQuitAndKeepsItsFilesAndSettings) {
    ASSERT_TRUE(register_only({kWpsWriter, kWpsSpreadsheet}));
    const std::wstring mine = document(L"mine.doc");
    const std::wstring my_book = document(L"mine.xlsx");
    UsersStandIn writer(kWpsWriterProgram, L"/ProgID:KWPS.Application /Shared \"/Open:" + mine + L"\"");
    UsersStandIn spreadsheet(kWpsSpreadsheetProgram, L"/ProgID:KET.Application /Shared \"/Open:" + my_book + L"\"");
    ASSERT_TRUE(writer.ready());
    ASSERT_TRUE(spreadsheet.ready());

    EXPECT_THAT(run_and_close({{entry(2, document(L"a.doc"))}, {entry(1, document(L"b.xlsx"))}}),
                ElementsAre("已打印 | WPS 文字；WPS 文字 left running (in the user's hands)",
                            "已打印 | WPS 表格；WPS 表格 left running (in the user's hands)"));

    const auto entries = log.entries();
    EXPECT_THAT(started_as(entries), ElementsAre("running KWPS.Application", "running KET.Application"))
        << "no WPS was started for the tool";
    EXPECT_THAT(entries_of(entries, "call", "Quit"), IsEmpty()) << "the user's WPS is never quit";
    EXPECT_THAT(summaries(entries_of(entries, "call", "Close")),
                ElementsAre("Word.Document call Close(I4:0)", "Excel.Workbook call Close(OMITTED, OMITTED, OMITTED)"))
        << "only what the tool opened is closed";
    EXPECT_THAT(entries_of(entries, "get", "ActiveWorkbook"), IsEmpty())
        << "the workbook Open returned is printed, not the active one, which is the user's";
    EXPECT_THAT(entries_of(entries, "call", "PrintOut"), SizeIs(3));
    EXPECT_THAT(entries_of(entries, "call", "Save"), SizeIs(1));
    EXPECT_TRUE(writer.running());
    EXPECT_TRUE(spreadsheet.running());

    // Still open with the user's file, and with the settings the tool changed put back.
    EXPECT_THAT(files_in(L"KWPS.Application", L"Documents"), ElementsAre("mine.doc saved"));
    EXPECT_THAT(files_in(L"KET.Application", L"Workbooks"), ElementsAre("mine.xlsx saved"));
    const auto word = win32::get_running_object(L"KWPS.Application");
    ASSERT_TRUE(word);
    EXPECT_EQ(number_of(word.get(), L"DisplayAlerts"), -1);
    EXPECT_EQ(number_of(word.get(), L"AutomationSecurity"), 1);
    const auto sheet = win32::get_running_object(L"KET.Application");
    ASSERT_TRUE(sheet);
    for (const wchar_t* setting : {L"DisplayAlerts", L"AskToUpdateLinks", L"EnableEvents"})
        EXPECT_EQ(number_of(sheet.get(), setting), -1) << u8(std::wstring(setting));
    EXPECT_EQ(number_of(sheet.get(), L"AutomationSecurity"), 1);
}

// An entry names a file the user has open in their WPS already: printed as it stands and left
// open when it has no unsaved changes; otherwise not printed, so the user can save it and print
// again. Never closed, never saved.
struct OpenAlreadyCase {
    const char* name;
    bool workbook;
    bool unsaved;
    std::string outcome;
};

void PrintTo(const OpenAlreadyCase& row, std::ostream* out) { *out << row.name; }

class WpsFileOpenAlready : public WpsTest, public ::testing::WithParamInterface<OpenAlreadyCase> {};

TEST_P(WpsFileOpenAlready, IsNeverClosedOrSavedAndPrintedOnlyAsSaved) {
    const OpenAlreadyCase row = GetParam();
    ASSERT_TRUE(register_only({kWpsWriter, kWpsSpreadsheet}));
    const std::wstring mine = document(row.workbook ? L"mine.xlsx" : L"mine.doc");
    const Server& server = row.workbook ? kWpsSpreadsheet : kWpsWriter;
    const wchar_t* collection = row.workbook ? L"Workbooks" : L"Documents";
    UsersStandIn users(server.first, L"/ProgID:" + server.second + L" /Shared \"/Open:" + mine + L"\"");
    ASSERT_TRUE(users.ready());
    if (row.unsaved) {
        const auto application = win32::get_running_object(server.second);
        ASSERT_TRUE(application);
        const auto files = win32::get_object_property(application.get(), collection);
        win32::put_property(win32::item_of(files.get(), 1).get(), L"Saved", false);
    }

    EXPECT_THAT(run_and_close({{entry(2, mine)}}), ElementsAre(row.outcome));

    const auto entries = log.entries();
    EXPECT_THAT(entries_of(entries, "call", "Open"), IsEmpty()) << "found open before it was opened again";
    EXPECT_THAT(entries_of(entries, "call", "Close"), IsEmpty());
    EXPECT_THAT(entries_of(entries, "call", "Save"), IsEmpty());
    EXPECT_THAT(entries_of(entries, "call", "Quit"), IsEmpty());
    EXPECT_THAT(entries_of(entries, "call", "PrintOut"), SizeIs(row.unsaved ? 0 : 2));
    EXPECT_THAT(files_in(server.second, collection),
                ElementsAre(u8(mine.substr(mine.find_last_of(L'\\') + 1)) + (row.unsaved ? " unsaved" : " saved")));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WpsFileOpenAlready,
    ::testing::Values(
        OpenAlreadyCase{"DocumentSaved", false, false,
                        "已打印 | WPS 文字；文件已在 WPS 文字中打开，按原样打印，未关闭；WPS 文字 left running (in the "
                        "user's hands)"},
        OpenAlreadyCase{
            "DocumentUnsaved", false, true,
            "失败：文件已在 WPS 文字中打开，且有未保存的修改 | WPS 文字；WPS 文字 left running (in the user's "
            "hands)"},
        OpenAlreadyCase{"WorkbookSaved", true, false,
                        "已打印 | WPS 表格；WPS 表格 left running (in the user's hands)；未保存：文件已在 WPS "
                        "表格中打开，按原样打印，未关闭"},
        OpenAlreadyCase{
            "WorkbookUnsaved", true, true,
            "失败：文件已在 WPS 表格中打开，且有未保存的修改 | WPS 表格；WPS 表格 left running (in the user's "
            "hands)"}),
    [](const ::testing::TestParamInfo<OpenAlreadyCase>& row) { return std::string(row.param.name); });

// A program whose Open opens the workbook but hands back nothing: the active workbook is taken
// only when it is the file. In the user's instance their window, and their workbook, stays in
// front.
TEST_F(WpsTest, AWorkbookOpenDidNotHandBackIsTakenFromTheActiveOneOnlyWhenItIsTheFile) {
    ASSERT_TRUE(register_only({kWpsSpreadsheet}));
    EXPECT_THAT(run_and_close({{entry(1, document(L"NO-RESULT.xlsx"))}}), ElementsAre("已打印 | WPS 表格"))
        << "in the tool's own instance the active workbook is the one just opened";

    const std::wstring my_book = document(L"mine.xlsx");
    UsersStandIn users(kWpsSpreadsheetProgram, L"/ProgID:KET.Application /Shared \"/Open:" + my_book + L"\"");
    ASSERT_TRUE(users.ready());
    const size_t before = log.entries().size();
    EXPECT_THAT(
        run_and_close({{entry(1, document(L"NO-RESULT 2.xlsx"))}}),
        ElementsAre("失败：打开后得到的不是要打印的文件 | WPS 表格；WPS 表格 left running (in the user's hands)"));
    const auto all = log.entries();
    const std::vector<LogEntry> entries(all.begin() + static_cast<std::ptrdiff_t>(before), all.end());
    EXPECT_THAT(entries_of(entries, "call", "PrintOut"), IsEmpty()) << "the user's workbook is not printed";
    EXPECT_THAT(entries_of(entries, "call", "Save"), IsEmpty());
    EXPECT_THAT(entries_of(entries, "call", "Close"), IsEmpty());
    EXPECT_THAT(files_in(L"KET.Application", L"Workbooks"), ElementsAre("mine.xlsx saved", "NO-RESULT 2.xlsx saved"));
}

// WPS runs the user's files in the instance that is there: one the tool started becomes the
// user's when the user opens a workbook in it.
TEST_F(WpsTest, TheToolsOwnWpsSpreadsheetInWhichTheUserOpenedAWorkbookIsNotQuitAtClose) {
    ASSERT_TRUE(register_only({kWpsSpreadsheet}));
    const ScopedEnvironment shown(L"OFFICE_STAND_IN_SHOW_CREATED", L"1");
    EXPECT_THAT(run({{entry(1, document(L"b.xlsx"))}}), ElementsAre("已打印 | WPS 表格"));
    work_in(L"KET.Application", L"Workbooks", document(L"mine.xlsx"));

    const auto outcome = excel.quit();
    EXPECT_EQ(outcome.kind, batch_print::OfficeShutdownOutcome::Kind::LeftInUsersHands);
    EXPECT_EQ(u8(outcome.program), "WPS 表格");

    const auto entries = log.entries();
    EXPECT_THAT(entries_of(entries, "call", "Quit"), IsEmpty()) << "the user's workbook is not closed by a quit";
    EXPECT_THAT(files_in(L"KET.Application", L"Workbooks"), ElementsAre("mine.xlsx unsaved"));
    const auto spreadsheets = started_processes(entries, "Excel");
    ASSERT_THAT(spreadsheets, SizeIs(1));
    EXPECT_FALSE(all_exited(spreadsheets, 0ms)) << "that WPS is still running";
    close_processes(spreadsheets);
}

// ---- WPS that takes arguments by position only ----

class WpsWithoutNamedArguments : public WpsTest, public ::testing::WithParamInterface<const wchar_t*> {};

TEST_P(WpsWithoutNamedArguments, GetsTheSameCallOnceMoreByPositionAndTheRecordSaysSo) {
    ASSERT_TRUE(register_only({kWpsWriter}));
    const ScopedEnvironment by_position(L"OFFICE_STAND_IN_NAMED_ARGUMENTS", GetParam());
    const std::wstring doc = document(L"a.doc");

    EXPECT_THAT(run({{entry(1, doc)}}), ElementsAre("已打印 | WPS 文字；named arguments refused: passed by position"));

    const auto entries = log.entries();
    const auto taken = [&](const char* member) {
        std::vector<std::string> calls;
        for (const LogEntry& call : entries_of(entries, "call", member))
            if (call.ok()) calls.push_back(call.summary());
        return calls;
    };
    EXPECT_THAT(taken("Open"),
                ElementsAre("Word.Documents call Open(BSTR&:" + u8(doc) + ", BOOL:false, BOOL:true, BOOL:false, " +
                            password + ", " + password +
                            ", BOOL:false, OMITTED, OMITTED, OMITTED, OMITTED, BOOL:false, OMITTED, OMITTED, "
                            "BOOL:true)"))
        << "each argument at its place in Word's type library";
    EXPECT_THAT(taken("PrintOut"), ElementsAre("Word.Document call PrintOut(BOOL:false)"));
    EXPECT_TRUE(all_exited(started_processes(entries, "Word"), 15s));
}

INSTANTIATE_TEST_SUITE_P(Refusals, WpsWithoutNamedArguments, ::testing::Values(L"unknown", L"refused"),
                         [](const ::testing::TestParamInfo<const wchar_t*>& row) {
                             return u8(std::wstring(row.param));
                         });

// ---- an instance that does not answer ----

struct HangCase {
    // Becomes the last part of the test's name, so it must be unique and made of letters and
    // digits only.
    const char* name;
    Registration registration;
};

// GoogleTest finds this by the argument's type; without it a failing case would be shown as raw
// bytes.
void PrintTo(const HangCase& row, std::ostream* out) { *out << row.name; }

// WithParamInterface adds the parameter to a fixture that is already a Test. The scale is set once
// the WpsTest members exist and before the test body runs; 6 s at 0.05 means an open limit of 120
// s unscaled.
class WpsNotAnswering : public WpsTest, public ::testing::WithParamInterface<HangCase> {
protected:
    // Limits scaled down to a twentieth: open 6 s.
    ScopedEnvironment scale_{L"GRAVELIN_OFFICE_TIMEOUT_SCALE", L"0.05"};
};

// Also where the registration starts a launcher that starts the serving program and ends, and
// where the identifier is the user's own (a per-user install) and the machine's class serves.
TEST_P(WpsNotAnswering, TheRunGoesOnAndTheToolsWpsProcessIsEnded) {
    ASSERT_TRUE(register_only({kWpsWriter}, GetParam().registration));
    const auto outcomes = run_and_close({{entry(1, document(L"HANG-OPEN.doc"))}, {entry(1, document(L"next.doc"))}});
    const auto entries = log.entries();
    const auto dialogs = entries_of(entries, "dialog");
    ASSERT_THAT(dialogs, SizeIs(1)) << ::testing::PrintToString(outcomes);
    // The process id comes from the dialog's own log entry, so it is the serving program's and not
    // that of a launcher which started it.
    const unsigned long hung = dialogs[0].pid;
    // The 6 in the message follows from the scale above, so changing one means changing the other.
    // The note must carry the id of the very process that hung.
    EXPECT_THAT(outcomes,
                ElementsAre("失败：WPS 文字 在 6 秒内没有响应 | WPS 文字 ended (process " + std::to_string(hung) + ")",
                            "已打印 | WPS 文字"));
    EXPECT_TRUE(wait_for_exit(hung, 15s)) << "the WPS that hung was ended";
    EXPECT_TRUE(all_exited(started_processes(entries, "Word"), 15s)) << "no WPS is left running";
}

INSTANTIATE_TEST_SUITE_P(Registrations, WpsNotAnswering,
                         ::testing::Values(HangCase{"Direct", Registration::View64},
                                           HangCase{"ThroughLauncher", Registration::ThroughLauncher},
                                           HangCase{"UserIdentifier", Registration::UserIdentifier}),
                         [](const ::testing::TestParamInfo<HangCase>& row) { return std::string(row.param.name); });

// The tool's own instance waits in a dialog, and meanwhile the user takes it over (as Word hands a
// session the user starts to a running hidden instance, and WPS opens the user's files in the
// instance that is there): their window and their file with unsaved changes appear. Past the
// limit the call is walked away from, and that instance is never ended.
struct TakeOverCase {
    const char* name;
    Server server;
    const wchar_t* hanging;
    const wchar_t* next;
    const wchar_t* mine;
    const wchar_t* collection;
    std::string program;    // as the record names it
    std::string served_by;  // the record's note of the next entry
};

void PrintTo(const TakeOverCase& row, std::ostream* out) { *out << row.name; }

class InstanceTakenOver : public WpsTest, public ::testing::WithParamInterface<TakeOverCase> {
protected:
    ScopedEnvironment scale_{L"GRAVELIN_OFFICE_TIMEOUT_SCALE", L"0.05"};
    ScopedEnvironment shown_{L"OFFICE_STAND_IN_SHOW_CREATED", L"1"};
};

TEST_P(InstanceTakenOver, WhileACallWaitsIsNeverEndedAndKeepsTheUsersFile) {
    const TakeOverCase row = GetParam();
    ASSERT_TRUE(register_only({row.server}));
    const std::wstring mine = document(row.mine);
    // The user takes over once the tool's call waits in the dialog.
    std::thread user([&] {
        if (test_support::eventually([&] { return !entries_of(log.entries(), "dialog").empty(); }, 30s))
            work_in(row.server.second, row.collection, mine);
    });
    const auto outcomes = run_and_close({{entry(1, document(row.hanging))}, {entry(1, document(row.next))}});
    user.join();

    const auto dialogs = entries_of(log.entries(), "dialog");
    ASSERT_THAT(dialogs, SizeIs(1)) << ::testing::PrintToString(outcomes);
    EXPECT_THAT(outcomes, ElementsAre("失败：" + row.program + " 在 6 秒内没有响应 | " + row.program +
                                          " left running (in the user's hands)",
                                      "已打印 | " + row.served_by));
    EXPECT_FALSE(wait_for_exit(dialogs[0].pid, 0ms)) << "the instance in the user's hands still runs";
    EXPECT_THAT(files_in(row.server.second, row.collection), ElementsAre(u8(std::wstring(row.mine)) + " unsaved"))
        << "the user's file is still open there, with its changes";
    close_processes({dialogs[0].pid});
}

INSTANTIATE_TEST_SUITE_P(Programs, InstanceTakenOver,
                         ::testing::Values(TakeOverCase{"Word", kWordItself, L"HANG-OPEN.doc", L"next.doc", L"mine.doc",
                                                        L"Documents", "Word", ""},
                                           TakeOverCase{"WpsWriter", kWpsWriter, L"HANG-OPEN.doc", L"next.doc",
                                                        L"mine.doc", L"Documents", "WPS 文字", "WPS 文字"},
                                           TakeOverCase{"WpsSpreadsheet", kWpsSpreadsheet, L"HANG-OPEN.xlsx",
                                                        L"next.xlsx", L"mine.xlsx", L"Workbooks", "WPS 表格",
                                                        "WPS 表格"}),
                         [](const ::testing::TestParamInfo<TakeOverCase>& row) { return std::string(row.param.name); });

// ---- whose process a launcher started ----

// Starts the launcher with the program it is to start, as COM starts a registered launcher, and
// waits until the launcher has ended (once the program has registered itself).
bool launch_and_wait(const std::wstring& program) {
    std::wstring command =
        L"\"" + stand_in_program(L"OfficeStandInLauncher.exe") + L"\" \"" + stand_in_program(program) + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!::CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
        return false;
    const win32::unique_handle thread(process.hThread);
    const win32::unique_handle launcher(process.hProcess);
    return ::WaitForSingleObject(launcher.get(), 60000) == WAIT_OBJECT_0;
}

// After a launcher has ended, the process it started is adopted only when it is a program that the
// registration names: any other could be ended on a time-out without being the tool's.
TEST_F(WpsTest, TheLauncherFallbackAdoptsOnlyAProgramTheRegistrationNames) {
    ASSERT_TRUE(register_only({kWpsWriter}, Registration::ThroughLauncher));
    for (const auto& [program, adopted] :
         {std::pair{kWpsSpreadsheetProgram, false}, std::pair{kWpsWriterProgram, true}}) {
        SCOPED_TRACE(u8(program));
        const StandInLog started;
        const batch_print::ServerProcessWatch watch(L"KWPS.Application");
        ASSERT_TRUE(launch_and_wait(program));
        const auto processes = started_processes(started.entries(), program == kWpsWriterProgram ? "Word" : "Excel");
        ASSERT_THAT(processes, SizeIs(1));
        EXPECT_EQ(watch.new_process(), adopted ? *processes.begin() : 0u);
        close_processes(processes);
    }
}

}  // namespace
