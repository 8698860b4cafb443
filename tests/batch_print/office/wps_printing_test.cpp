// Documents and workbooks through WPS Office where Word or Excel is missing: the recording
// stand-ins registered under the WPS identifiers, through real out-of-process COM. In a Wine
// prefix of its own, as each test chooses which servers are registered.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "batch_print/core/print_list.h"
#include "batch_print/core/print_run.h"
#include "batch_print/office/office_printing.h"
#include "batch_print/run/system_print_target.h"
#include "child_process.h"
#include "office_standins.h"
#include "scratch_folder.h"
#include "../gravelin_test_support.h"
#include "win32/com_apartment.h"
#include "win32/com_dispatch.h"
#include "win32/com_message_filter.h"
#include "win32/wide.h"

namespace {

using namespace office_standins;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;
using ::testing::SizeIs;

std::string u8(const std::wstring& text) { return win32::to_utf8(text); }
std::string u8(const std::u16string& text) { return win32::to_utf8(win32::wide(text)); }

const std::wstring kWord = L"WordStandIn.exe";
const std::wstring kExcel = L"ExcelStandIn.exe";

// The stand-in program and the identifier it is registered under.
using Server = std::pair<std::wstring, std::wstring>;
const Server kWordItself{kWord, L"Word.Application"};
const Server kExcelItself{kExcel, L"Excel.Application"};
const Server kWpsWriter{kWord, L"KWPS.Application"};
const Server kWpsSpreadsheet{kExcel, L"KET.Application"};

// Exactly these servers are registered; every other Office or WPS identifier is not.
bool register_only(const std::vector<Server>& servers, Registration how = Registration::View64) {
    for (const auto& [program, prog_id] : {kWordItself, kExcelItself, kWpsWriter, kWpsSpreadsheet,
                                           Server{kWord, L"WPS.Application"}, Server{kExcel, L"ET.Application"}})
        if (!unregister_standin(program, prog_id)) return false;
    for (const auto& [program, prog_id] : servers)
        if (!register_standin(program, prog_id, how)) return false;
    return true;
}

// The identifiers the stand-ins were started under, in order ("embedding KWPS.Application").
std::vector<std::string> started_as(const std::vector<LogEntry>& entries) {
    std::vector<std::string> names;
    for (const LogEntry& start : entries_of(entries, "start"))
        names.push_back(start.member + " " + (start.arguments.empty() ? start.object : start.arguments[0]));
    return names;
}

std::u16string entry(int copies, const std::wstring& path) {
    return batch_print::pad_left(win32::u16(std::to_wstring(copies)), 4) + u"  " + win32::u16(path);
}

// Each entry's outcome in the column's words and the record's note, as "outcome | note".
class OutcomeRecorder : public batch_print::RunObserver {
public:
    std::vector<std::string> outcomes;
    void entry_finished(size_t, const batch_print::EntryOutcome& outcome) override {
        outcomes.push_back(u8(batch_print::outcome_text(outcome)) + " | " + u8(batch_print::record_note(outcome)));
    }
};

class WpsTest : public ::testing::Test {
protected:
    std::wstring document(const std::wstring& name) {
        const std::wstring path = folder.file(name);
        test_support::write_file(path, "stand-in document");
        return path;
    }
    // The print run over the real adapter, as the tool drives it.
    std::vector<std::string> run(const batch_print::PrintList& list) {
        batch_print::SystemPrintTarget target(nullptr, {210, 297}, excel);
        OutcomeRecorder recorder;
        const batch_print::StopSignal never;
        batch_print::run_print_list(list, u"", target, recorder, never);
        return recorder.outcomes;
    }
    // The same, then the Office shutdown.
    std::vector<std::string> run_and_close(const batch_print::PrintList& list) {
        const auto outcomes = run(list);
        excel.quit();
        return outcomes;
    }

    win32::com_apartment apartment;
    win32::message_filter_registration filter;
    test_support::ScratchFolder folder;
    StandInLog log;
    batch_print::ExcelAutomation excel;
};

const std::string password = "BSTR:#no-password#";

std::string document_open(const std::wstring& path) {
    return "Word.Documents call Open(BSTR&:" + u8(path) +
           ", ConfirmConversions=BOOL:false, ReadOnly=BOOL:true, AddToRecentFiles=BOOL:false, PasswordDocument=" +
           password + ", PasswordTemplate=" + password +
           ", Revert=BOOL:false, Visible=BOOL:false, NoEncodingDialog=BOOL:true)";
}

std::string workbook_open(const std::wstring& path) {
    return "Excel.Workbooks call Open(BSTR:" + u8(path) + ", I4:0, NULL, NULL, " + password +
           ", NULL, BOOL:true, NULL, NULL, NULL, BOOL:false, NULL, BOOL:false, I4:0, I4:0)";
}

const std::string workbook_printout =
    "Excel.Workbook call PrintOut(OMITTED, OMITTED, OMITTED, OMITTED, OMITTED, OMITTED, OMITTED, OMITTED)";

// ---- where only WPS is installed ----

// An automatic run of the real Gravelin.exe over these entries of the folder; its exit code.
std::optional<DWORD> automatic_run(const test_support::ScratchFolder& temp, const test_support::ScratchFolder& docs,
                                   const std::vector<std::wstring>& entries) {
    test_support::write_file(
        temp.file(L"GravelinParaSP.Dat"),
        gravelin_test::utf8_with_mark({docs.path(), L"1", L"40", L"30", L"700", L"500", L"210", L"297"}));
    test_support::write_file(temp.file(L"GravelinDataSP.Dat"), gravelin_test::utf8_with_mark(entries));
    auto temp_folder = temp.path();
    temp_folder.pop_back();
    test_support::ChildProcess gravelin(gravelin_test::gravelin_program(),
                                        {{L"TMP", temp_folder}, {L"TEMP", temp_folder}});
    return gravelin.wait_for_exit(120s);
}

// The real Gravelin.exe: the record names the program that printed each entry.
TEST_F(WpsTest, WhereOnlyWpsIsInstalledADocumentAndAWorkbookOfTwoCopiesPrintThroughItWithTheGuards) {
    ASSERT_TRUE(register_only({kWpsWriter, kWpsSpreadsheet}));
    document(L"报告.docx");
    document(L"账目.xlsx");
    test_support::ScratchFolder temp;
    ASSERT_EQ(automatic_run(temp, folder, {L"   2  报告.docx", L"   2  账目.xlsx"}), 0u)
        << "the automatic run ends by itself";

    const auto entries = log.entries();
    EXPECT_THAT(started_as(entries), ElementsAre("embedding KWPS.Application", "embedding KET.Application"));
    EXPECT_THAT(summaries(invocations(entries, "Word.Application")),
                ElementsAre("Word.Application get Visible()", "Word.Application get Documents()",
                            "Word.Application put AutomationSecurity(I4:3)", "Word.Application put DisplayAlerts(I4:0)",
                            "Word.Application get Documents()", "Word.Application get Visible()",
                            "Word.Application get Documents()", "Word.Application call Quit()"))
        << "whether the instance is the user's is asked after its creation and again before its quit";
    EXPECT_THAT(summaries(invocations(entries, "Word.Documents")),
                ElementsAre("Word.Documents get Count()", document_open(folder.file(L"报告.docx")),
                            "Word.Documents get Count()"));
    EXPECT_THAT(invocations(entries, "Word.Document"), SizeIs(2));
    EXPECT_THAT(
        summaries(invocations(entries, "Excel.Application")),
        ElementsAre("Excel.Application get Visible()", "Excel.Application get Workbooks()",
                    "Excel.Application put AutomationSecurity(I4:3)", "Excel.Application put DisplayAlerts(BOOL:false)",
                    "Excel.Application put AskToUpdateLinks(BOOL:false)",
                    "Excel.Application put EnableEvents(BOOL:false)", "Excel.Application get Workbooks()",
                    "Excel.Application get ActiveWorkbook()", "Excel.Application get Visible()",
                    "Excel.Application get Workbooks()", "Excel.Application call Quit()"));
    EXPECT_THAT(summaries(invocations(entries, "Excel.Workbooks")),
                ElementsAre("Excel.Workbooks get Count()", workbook_open(folder.file(L"账目.xlsx")),
                            "Excel.Workbooks get Count()"));
    EXPECT_THAT(summaries(invocations(entries, "Excel.Workbook")),
                ElementsAre(workbook_printout, workbook_printout, "Excel.Workbook get ReadOnly()",
                            "Excel.Workbook call Save()", "Excel.Workbook call Close(OMITTED, OMITTED, OMITTED)"));
    EXPECT_THAT(entries_of(entries, "recent-files"), IsEmpty());

    const auto record = gravelin_test::record_fields_after_time(gravelin_test::record_lines(temp));
    ASSERT_EQ(record.size(), 4u);
    EXPECT_THAT(record[1], ::testing::MatchesRegex("entry\t1/2\tcopies 2\t.*报告\\.docx\t已打印\tWPS 文字"));
    EXPECT_THAT(record[2], ::testing::MatchesRegex("entry\t2/2\tcopies 2\t.*账目\\.xlsx\t已打印\tWPS 表格"));
    auto standins = started_processes(entries, "Word");
    const auto excels = started_processes(entries, "Excel");
    standins.insert(excels.begin(), excels.end());
    EXPECT_TRUE(all_exited(standins, 15s)) << "the tool's WPS programs were quit";
}

// The record of a failed Office shutdown names the WPS program too.
TEST_F(WpsTest, AWpsSpreadsheetThatDoesNotQuitAtCloseIsEndedAndTheRecordNamesIt) {
    ASSERT_TRUE(register_only({kWpsSpreadsheet}));
    const ScopedEnvironment short_limits(L"GRAVELIN_OFFICE_TIMEOUT_SCALE", L"0.05");
    const ScopedEnvironment hang(L"OFFICE_STANDIN_HANG_QUIT", L"1");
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
    ASSERT_TRUE(register_only({kWordItself, kExcelItself, kWpsWriter, kWpsSpreadsheet}));
    EXPECT_THAT(run_and_close({{entry(1, document(L"a.doc"))}, {entry(1, document(L"b.xlsx"))}}),
                ElementsAre("已打印 | ", "已打印 | "));
    const auto entries = log.entries();
    EXPECT_THAT(started_as(entries), ElementsAre("embedding Word.Application", "embedding Excel.Application"));
    EXPECT_THAT(entries_of(entries, "call", "Quit"), SizeIs(2));
}

// ---- the user's own WPS ----

// The user has the WPS writer and spreadsheet open, each with a file of their own; a creation
// attaches to them, as WPS does.
TEST_F(WpsTest, TheUsersRunningWpsPrintsTheEntriesButIsNeverQuitAndKeepsItsFilesAndSettings) {
    ASSERT_TRUE(register_only({kWpsWriter, kWpsSpreadsheet}));
    const std::wstring mine = document(L"mine.doc");
    const std::wstring my_book = document(L"mine.xlsx");
    UsersStandIn writer(kWord, L"/ProgID:KWPS.Application /Shared \"/Open:" + mine + L"\"");
    UsersStandIn spreadsheet(kExcel, L"/ProgID:KET.Application /Shared \"/Open:" + my_book + L"\"");
    ASSERT_TRUE(writer.ready());
    ASSERT_TRUE(spreadsheet.ready());

    EXPECT_THAT(run_and_close({{entry(2, document(L"a.doc"))}, {entry(1, document(L"b.xlsx"))}}),
                ElementsAre("已打印 | WPS 文字", "已打印 | WPS 表格"));

    const auto entries = log.entries();
    EXPECT_THAT(started_as(entries), ElementsAre("running KWPS.Application", "running KET.Application"))
        << "no WPS was started for the tool";
    EXPECT_THAT(entries_of(entries, "call", "Quit"), IsEmpty()) << "the user's WPS is never quit";
    EXPECT_THAT(summaries(entries_of(entries, "call", "Close")),
                ElementsAre("Word.Document call Close(I4:0)", "Excel.Workbook call Close(OMITTED, OMITTED, OMITTED)"))
        << "only what the tool opened is closed";
    EXPECT_TRUE(writer.running());
    EXPECT_TRUE(spreadsheet.running());

    // Still open with the user's file, and with the settings the tool changed put back.
    const auto number = [](IDispatch* object, const wchar_t* name) {
        const win32::unique_variant value = win32::get_property(object, name);
        VARIANT as_int;
        ::VariantInit(&as_int);
        ::VariantChangeType(&as_int, const_cast<VARIANT*>(&value.get()), 0, VT_I4);
        return static_cast<int>(as_int.lVal);
    };
    const auto word = win32::get_running_object(L"KWPS.Application");
    ASSERT_TRUE(word);
    EXPECT_EQ(number(win32::get_object_property(word.get(), L"Documents").get(), L"Count"), 1);
    EXPECT_EQ(number(word.get(), L"DisplayAlerts"), -1);
    EXPECT_EQ(number(word.get(), L"AutomationSecurity"), 1);
    const auto sheet = win32::get_running_object(L"KET.Application");
    ASSERT_TRUE(sheet);
    EXPECT_EQ(number(win32::get_object_property(sheet.get(), L"Workbooks").get(), L"Count"), 1);
    for (const wchar_t* setting : {L"DisplayAlerts", L"AskToUpdateLinks", L"EnableEvents"})
        EXPECT_EQ(number(sheet.get(), setting), -1) << u8(setting);
    EXPECT_EQ(number(sheet.get(), L"AutomationSecurity"), 1);
}

// WPS runs the user's files in the instance that is there: one the tool started becomes the
// user's when the user opens a workbook in it.
TEST_F(WpsTest, TheToolsOwnWpsSpreadsheetInWhichTheUserOpenedAWorkbookIsNotQuitAtClose) {
    ASSERT_TRUE(register_only({kWpsSpreadsheet}));
    const ScopedEnvironment shown(L"OFFICE_STANDIN_SHOW_CREATED", L"1");
    EXPECT_THAT(run({{entry(1, document(L"b.xlsx"))}}), ElementsAre("已打印 | WPS 表格"));
    const auto sheet = win32::get_running_object(L"KET.Application");
    ASSERT_TRUE(sheet);
    const auto workbooks = win32::get_object_property(sheet.get(), L"Workbooks");
    win32::call_method(workbooks.get(), L"Open", {document(L"mine.xlsx")});

    const auto outcome = excel.quit();
    EXPECT_EQ(outcome.kind, batch_print::OfficeShutdownOutcome::Kind::LeftInUsersHands);
    EXPECT_EQ(u8(outcome.program), "WPS 表格");

    const auto entries = log.entries();
    EXPECT_THAT(entries_of(entries, "call", "Quit"), IsEmpty()) << "the user's workbook is not closed by a quit";
    const auto count = win32::get_property(workbooks.get(), L"Count");
    EXPECT_EQ(count.get().lVal, 1);
    const auto spreadsheets = started_processes(entries, "Excel");
    ASSERT_THAT(spreadsheets, SizeIs(1));
    EXPECT_FALSE(all_exited(spreadsheets, 0ms)) << "that WPS is still running";
    win32::call_method(sheet.get(), L"Quit");  // as the user closes it
}

// ---- a WPS that does not answer ----

struct HangCase {
    const char* name;
    Registration registration;
};

void PrintTo(const HangCase& row, std::ostream* out) { *out << row.name; }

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
    const unsigned long hung = dialogs[0].pid;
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

}  // namespace
