// The real Gravelin.exe printing: Word and Excel through the recording stand-ins, pictures on
// the test printer, in automatic and interactive runs.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "batch_print/outside_names.h"
#include "child_process.h"
#include "gravelin_test_support.h"
#include "keyboard_input.h"
#include "office_stand_ins.h"
#include "print_run_fixtures.h"
#include "remote_list_view.h"
#include "scratch_folder.h"
#include "test_notification_area.h"
#include "test_printer.h"
#include "win32/com_apartment.h"

namespace {

using namespace gravelin_test;
using office_stand_ins::LogEntry;
using test_support::ChildProcess;
using test_support::ScratchFolder;
using testing::ElementsAre;
namespace ids = batch_print::ids;

// An upper limit, not a delay: the waits that take it return as soon as their condition holds, so
// a quick run costs no extra time. It has to outlast the slowest run given to it, including the
// Office limits that the tests below let expire.
constexpr auto kRunTimeout = 90s;

// The file names that were opened, in the order the stand-ins saw them, across Word and Excel.
std::vector<std::string> opened_files(const std::vector<LogEntry>& entries) {
    // An entry whose path ends in \a.doc and whose object is Word.Documents becomes
    // "Word.Documents a.doc". A name without a backslash is kept whole, because npos + 1 wraps to
    // 0. An Open is logged when it returns, with or without success, so one that hangs until its
    // process is ended does not appear here.
    std::vector<std::string> files;
    for (const auto& entry : office_stand_ins::entries_of(entries, "call", "Open")) {
        const auto& name = entry.arguments.at(0);
        files.push_back(entry.object + " " + name.substr(name.find_last_of('\\') + 1));
    }
    return files;
}

// from is the number of jobs the printer held before the tool started, so the titles returned
// belong to the run under test. Nothing new on the printer gives an empty list.
std::vector<std::string> picture_job_titles(const std::vector<test_printer::Job>& jobs, size_t from) {
    std::vector<std::string> titles;
    for (size_t i = from; i < jobs.size(); ++i) titles.push_back(jobs[i].title);
    return titles;
}

// Works on the processes found in the log entries passed in, so the entries have to be read after
// the last Office of the test has started. The exits get up to 15 s, since an Office may still be
// on its way out when the tool has gone.
bool every_stand_in_exited(const std::vector<LogEntry>& entries) {
    return office_stand_ins::all_exited(office_stand_ins::started_processes(entries), 15s);
}

std::wstring window_text(HWND window) { return test_support::window_text(window); }

// One entry of each kind in one list: Word, Excel, a picture, and two kinds that are not printed.
// The skipped d.pdf and e.txt bring up no notice, so the tool is expected to exit without anyone
// attending to it.
TEST(GravelinPrintRun, AutomaticRunPrintsEveryKindInListOrderAndCloses) {
    DocumentFolder docs({L"a.doc", L"b.xlsx", L"c.docx", L"pic.jpg", L"d.pdf", L"e.txt"});
    ScratchFolder temp;
    // The "1" makes the run automatic; the interactive tests pass "0" in the same place. Each
    // entry holds the number of copies and then the file name, so c.docx and pic.jpg are to come
    // out twice.
    write_page_handoff(temp, docs.path(), "1",
                       {"   1  a.doc", "   1  b.xlsx", "   2  c.docx", "   2  pic.jpg", "   1  d.pdf", "   1  e.txt"});
    office_stand_ins::StandInLog log;
    test_printer::TestPrinter printer;
    // Counted before the tool starts. Taken later, the count could already include a job of this
    // run, and that job would then be missing from the comparison.
    const size_t jobs_before = printer.jobs().size();

    ChildProcess gravelin(gravelin_program(), temporary_folder_environment(temp));
    // The wait gives an optional exit code: running out of time leaves it empty, which does not
    // equal 0 and so fails like a bad exit code. The assertion also keeps the checks below from
    // reading a log that is still growing.
    ASSERT_EQ(gravelin.wait_for_exit(kRunTimeout), 0u) << "the automatic run closes the tool by itself";

    const auto entries = log.entries();
    EXPECT_THAT(opened_files(entries),
                ElementsAre("Word.Documents a.doc", "Excel.Workbooks b.xlsx", "Word.Documents c.docx"));
    const auto word_prints = office_stand_ins::entries_of(entries, "call", "PrintOut");
    // One call for a.doc and two for c.docx make 3: each copy is a PrintOut of its own. The filter
    // on the object is needed because the list also holds the call for b.xlsx.
    EXPECT_EQ(std::count_if(word_prints.begin(), word_prints.end(),
                            [](const LogEntry& e) { return e.object == "Word.Document"; }),
              3);
    for (const auto& print : word_prints) {
        if (print.object == "Word.Document") {
            // With Background false, Word returns from PrintOut after the document has gone to the
            // printer, so quitting Word afterwards cannot cut the job short. The match covers the
            // whole argument list, so a copies argument would fail it too.
            EXPECT_THAT(print.arguments, ElementsAre("Background=BOOL:false"));
        }
    }
    EXPECT_EQ(office_stand_ins::entries_of(entries, "put", "AutomationSecurity").size(), 3u)
        << "two Words and one Excel, each with macros disabled";
    // The two copies of pic.jpg are two jobs with the same title. A job for d.pdf or e.txt on this
    // printer would make the list longer and fail the match.
    EXPECT_THAT(picture_job_titles(printer.jobs(), jobs_before), ElementsAre("图片打印 ", "图片打印 "));
    // The tool reads its two handoff files and leaves them in place; a run that removed them would
    // fail here.
    EXPECT_TRUE(test_support::exists(temp.file(L"GravelinParaSP.Dat")));
    EXPECT_TRUE(test_support::exists(temp.file(L"GravelinDataSP.Dat")));
    EXPECT_TRUE(every_stand_in_exited(entries)) << "no Word or Excel is left running";
}

// Word fails at two steps and Excel at three, each with a file of its own, and a good document
// comes last. Opening last.doc is the proof that none of the five failures ended the run.
TEST(GravelinPrintRun, OfficeFailuresAreSilentAndTheRunGoesOn) {
    DocumentFolder docs(
        {L"FAIL-OPEN.doc", L"FAIL-PRINT.doc", L"FAIL-OPEN.xls", L"FAIL-PRINT.xlsx", L"FAIL-SAVE.xls", L"last.doc"});
    ScratchFolder temp;
    write_page_handoff(temp, docs.path(), "1",
                       {"   1  FAIL-OPEN.doc", "   1  FAIL-PRINT.doc", "   1  FAIL-OPEN.xls", "   1  FAIL-PRINT.xlsx",
                        "   1  FAIL-SAVE.xls", "   1  last.doc"});
    office_stand_ins::StandInLog log;

    ChildProcess gravelin(gravelin_program(), temporary_folder_environment(temp));
    EXPECT_EQ(gravelin.wait_for_message_box(0ms), nullptr);
    const auto ended = end_after_the_notice(gravelin, temp, kRunTimeout);
    EXPECT_TRUE(ended.waited) << "nothing is shown but the notice, which waits to be seen";
    ASSERT_EQ(ended.exit_code, 0u);

    const auto entries = log.entries();
    EXPECT_EQ(opened_files(entries).back(), "Word.Documents last.doc");
    // FAIL-PRINT.xlsx and FAIL-SAVE.xls were open when their step failed, which makes two closes.
    // FAIL-OPEN.xls never became a workbook, so there is nothing to close for it.
    const auto closes =
        office_stand_ins::invocations(office_stand_ins::entries_of(entries, "call", "Close"), "Excel.Workbook");
    EXPECT_EQ(closes.size(), 2u) << "the workbooks that were open when a step failed are closed";
    // The first argument of a workbook's Close is SaveChanges. Passing false discards changes,
    // where leaving it out could make Excel ask whether to save.
    for (const auto& close : closes) EXPECT_THAT(close.arguments.front(), testing::HasSubstr("false"));
    EXPECT_TRUE(every_stand_in_exited(entries));
}

// Nobody is there to click a box away: the error goes to the record (and the notice), and the
// tool ends once the notice was seen.
TEST(GravelinPrintRun, AutomaticRunEndedByACopiesFieldThatDoesNotConvertShowsNoBoxRecordsTheErrorAndCloses) {
    // The copies field of the second entry reads x1, which is no number. The good entry before it
    // shows that the error is met when the run reaches the entry, not when the list is loaded:
    // a.doc is still printed.
    DocumentFolder docs({L"a.doc", L"b.doc"});
    ScratchFolder temp;
    write_page_handoff(temp, docs.path(), "1", {"   1  a.doc", "x1    b.doc"});
    office_stand_ins::StandInLog log;

    ChildProcess gravelin(gravelin_program(), temporary_folder_environment(temp));
    // b.doc was not reached: the notice waits to be seen, with no box meanwhile.
    const auto ended = end_after_the_notice(gravelin, temp, kRunTimeout);
    EXPECT_TRUE(ended.waited);
    EXPECT_FALSE(ended.box_shown);
    ASSERT_EQ(ended.exit_code, 0u);
    EXPECT_THAT(opened_files(log.entries()), ElementsAre("Word.Documents a.doc"));
    const auto record = record_fields_after_time(record_lines(temp));
    // Guards the index below: with fewer than two lines, size() - 2 would wrap round to a huge
    // number. The order checked is the end line, with a.doc counted as printed, and then the error
    // as the last line of the record.
    ASSERT_GE(record.size(), 2u);
    EXPECT_THAT(record[record.size() - 2], testing::StartsWith("end\terror\tprinted 1"));
    EXPECT_EQ(record.back(), "error\t'x1' 不是有效的整数值");
}

class GravelinInteractiveRun : public testing::Test {
protected:
    // Returns once the list shows as many rows as there are entries, so that a test can focus a
    // row or start printing without racing the loading. The files and the entries are separate on
    // purpose: an entry may name a file that does not exist.
    void start(const std::vector<std::wstring>& files, const std::vector<std::string>& entries) {
        docs_ = std::make_unique<DocumentFolder>(files);
        write_page_handoff(temp_, docs_->path(), "0", entries);
        app_ = std::make_unique<Gravelin>(temp_);
        ASSERT_TRUE(eventually(
            [&] { return test_support::list_view_count(app_->list()) == static_cast<int>(entries.size()); }));
    }
    // Presses the print button and answers the confirmation.
    std::wstring print(int answer) {
        ::PostMessageW(app_->main(), WM_COMMAND, MAKEWPARAM(ids::print_button, BN_CLICKED),
                       reinterpret_cast<LPARAM>(app_->control(ids::print_button)));
        // The press above is posted, not sent. A sent message returns when its handler does, and
        // the handler may be sitting in the very confirmation that this function has still to
        // answer, so both sides would wait for each other.
        HWND box = app_->process().wait_for_message_box(20s);
        // ASSERT_ macros need a function that returns void, so a missing box is reported as a text
        // that no real question equals. The box's own text is read before the button is pressed,
        // because the press makes the box go away.
        if (!box) return L"(no confirmation)";
        const auto text = test_support::read_message_box(box).text;
        test_support::press_button(box, answer);
        return text;
    }
    // Asks the window to close and says whether the process ended in time; the exit code is not
    // looked at. A test that has already posted its own WM_CLOSE waits for the exit directly, so
    // as not to send a second request.
    bool closes() {
        ::PostMessageW(app_->main(), WM_CLOSE, 0, 0);
        return app_->process().wait_for_exit(kRunTimeout).has_value();
    }
    // The second copy's print call has begun: the stand-in was asked for PrintOut's id a second
    // time (whatever the spelling). A call is logged only when it returns, so the first copy's
    // call in the log says nothing about whether the run has yet passed its stop check before
    // the second copy.
    bool second_copy_printing() const {
        size_t asked = 0;
        for (const auto& entry : office_stand_ins::entries_of(log_.entries(), "names")) {
            std::string member = entry.member;
            // The cast to unsigned char matters: std::tolower is undefined for negative values,
            // which a plain char can hold.
            for (char& c : member) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            if (member == "printout") ++asked;
        }
        return asked >= 2;
    }
    // A sign that the run has begun: the stop button, the progress, or already the summary.
    bool run_has_begun() const {
        // Three signs, because a look may come at any moment. A short run can be over between two
        // looks and then leaves nothing but its summary, which starts with 完成. A summary still
        // shown from an earlier run would count as well, so this suits the first run of a window.
        const auto progress = window_text(app_->control(ids::progress_text));
        return window_text(app_->control(ids::print_button)) == L"停止打印" || progress.starts_with(L"正在打印") ||
               progress.starts_with(L"完成");
    }
    // Waits for the run to begin and then for the print button to be back; the button reads the
    // same before the run, so an end seen without the beginning would be no end at all.
    // on_each_look runs at every look (to answer message boxes as they come).
    bool run_ends(const std::function<void()>& on_each_look = [] {}) const {
        // Remembers across looks that the run was seen to begin, since the signs of a beginning
        // may be gone by the time the button has its old text back.
        bool begun = false;
        return eventually(
            [&] {
                // Comes before the look at the button, because a message box that nobody answers
                // would hold up the run and the end would never be seen.
                on_each_look();
                begun = begun || run_has_begun();
                return begun && window_text(app_->control(ids::print_button)) == L"连续打印";
            },
            kRunTimeout);
    }

    win32::com_apartment apartment_;  // for looking up running objects
    // Members are destroyed in reverse order, so app_ goes first, while the folders, the log and
    // the COM apartment it was used with still exist. A member that app_ depends on belongs above
    // it.
    ScratchFolder temp_;
    office_stand_ins::StandInLog log_;
    std::unique_ptr<DocumentFolder> docs_;
    std::unique_ptr<Gravelin> app_;
};

// Closing the tool asks a running Word to quit after a run has taken place. Here the answer was
// no, so there was no run, and the log must stay empty even after the close: no Office started,
// none looked up, none told to quit.
TEST_F(GravelinInteractiveRun, AnswerNoPrintsNothingAndClosingTouchesNoOffice) {
    start({L"a.doc"}, {"   1  a.doc"});
    const auto question = print(IDNO);
    EXPECT_EQ(
        question,
        L"您确认操作系统默认的打印机是你当前需要输出的打印机吗？\r如果继续，软件将自动调用默认打印机自动连续打印，"
        L"且不会再提示确认！\r\r打印之前，务必确认电脑已经安装了Office程序！\r打印之前，建议先关闭已经打开的"
        L"Word/Excel文件！退出本程序时，会关闭所有Word/Excel文档！是否继续打印？");
    app_->settle();
    ASSERT_TRUE(closes());
    EXPECT_TRUE(log_.entries().empty());
}

TEST_F(GravelinInteractiveRun, ClosingAfterARunQuitsTheToolsExcelAndTheRunningWord) {
    ChildProcess running_word(office_stand_ins::stand_in_program(office_stand_ins::kWordProgram));
    // The user's Word has to be findable as a running object before the tool goes looking for it.
    // If it were still starting when the tool closes, the tool would miss it and the second Quit
    // expected below would not come.
    ASSERT_TRUE(office_stand_ins::wait_until_running(L"Word.Application", 20s));
    start({L"a.doc", L"b.xlsx"}, {"   1  a.doc", "   1  b.xlsx"});
    print(IDYES);
    ASSERT_TRUE(eventually([&] { return office_stand_ins::entries_of(log_.entries(), "call", "Close").size() == 1; },
                           kRunTimeout));
    ASSERT_TRUE(run_ends());
    app_->settle();
    EXPECT_TRUE(app_->process().running()) << "an interactive run leaves the window open";

    ASSERT_TRUE(closes());
    const auto entries = log_.entries();
    // Quits are kept in log order, which is what tells the steps apart: the Word that printed
    // a.doc quits during the run, while the running Word and the Excel kept for further workbooks
    // quit at closing.
    const auto quits = office_stand_ins::entries_of(entries, "call", "Quit");
    std::vector<std::string> quitters;
    for (const auto& quit : quits) quitters.push_back(quit.object);
    EXPECT_THAT(quitters, ElementsAre("Word.Application", "Word.Application", "Excel.Application"))
        << "the run's own Word, then at closing the running Word and the tool's Excel";
    // The user's Word is the one started as a program; the tool's own are started by COM.
    const auto running = office_stand_ins::entries_of(entries, "start", "running");
    ASSERT_THAT(running, testing::SizeIs(1));
    // Protects the index below. Two of the quits come from an object called Word.Application, so
    // the name cannot say whose Word it was; the process id can.
    ASSERT_EQ(quits.size(), 3u);
    EXPECT_EQ(quits[1].pid, running.front().pid) << "the Quit at closing went to the user's Word";
    EXPECT_TRUE(running_word.wait_for_exit(15s).has_value()) << "the user's running Word quit";
    // Settings such as DisplayAlerts belong to the whole Word application, so setting one here
    // would change the Word the user is working in. The tool may tell this Word to quit, but may
    // not set anything on it.
    for (const auto& put : office_stand_ins::entries_of(entries, "put"))
        EXPECT_NE(put.pid, running.front().pid) << "nothing is set on the user's Word: " << put;
    EXPECT_THAT(office_stand_ins::entries_of(entries, "put", "DisplayAlerts"), testing::SizeIs(2))
        << "the run's own Word and the tool's Excel";
    EXPECT_TRUE(every_stand_in_exited(entries));
}

TEST_F(GravelinInteractiveRun, CloseRequestDuringARunStopsItAfterTheCurrentCopyAndCloses) {
    // The close arrives while the second copy prints (each takes 1.5 s).
    start({L"SLOW-PRINT.doc", L"after.doc"}, {"   3  SLOW-PRINT.doc", "   1  after.doc"});
    print(IDYES);
    ASSERT_TRUE(eventually([&] { return second_copy_printing(); }, kRunTimeout));
    ::PostMessageW(app_->main(), WM_CLOSE, 0, 0);

    // The wait is for the exit alone, as the close request is already on its way. The tool has to
    // finish the second copy, leave the run, quit its Word and close, all from that one request.
    ASSERT_TRUE(app_->process().wait_for_exit(kRunTimeout).has_value());
    const auto entries = log_.entries();
    EXPECT_THAT(opened_files(entries), ElementsAre("Word.Documents SLOW-PRINT.doc"));
    EXPECT_EQ(office_stand_ins::entries_of(entries, "call", "PrintOut").size(), 2u)
        << "the copy in progress finishes, the third copy and the next entry do not start";
    EXPECT_FALSE(office_stand_ins::entries_of(entries, "call", "Quit").empty()) << "the run's Word is quit";
    EXPECT_TRUE(every_stand_in_exited(entries));
    const auto record = record_lines(temp_);
    ASSERT_FALSE(record.empty());
    // SLOW-PRINT.doc counts as stopped, not printed, although two of its three copies came out;
    // after.doc, never started, is the other one stopped. The line is matched in part because it
    // begins with the time.
    EXPECT_THAT(record.back(), testing::HasSubstr("\tend\tstopped\tprinted 0\tfailed 0\tskipped 0\tstopped 2"));
}

TEST_F(GravelinInteractiveRun, MixedListShowsAnOutcomePerCheckedEntryTheSummaryAndRecordsIt) {
    test_printer::TestPrinter printer;
    // Taken before the run so that the two copies of pic.jpg can be told from jobs already on the
    // printer.
    const size_t jobs_before = printer.jobs().size();
    start({L"pic.jpg", L"FAIL-OPEN.doc", L"book.xlsx", L"d.pdf", L"skip.doc"},
          {"   2  pic.jpg", "   1  missing.jpg", "   1  d.pdf", "   1  FAIL-OPEN.doc", "   1  book.xlsx",
           "   1  skip.doc"});
    // Unchecks the last entry through the keyboard, as a user would.
    test_support::list_view_focus(app_->list(), 5);
    ::SendMessageW(app_->list(), WM_KEYDOWN, VK_SPACE, 0);
    print(IDYES);
    // Message boxes are answered as they come; a missing picture shows the picture message. The
    // confirmation may still be seen on its way out.
    std::vector<std::wstring> boxes;
    // Each look checks for a box without waiting, so the poll keeps its pace. The confirmation is
    // recognised by its first characters and left out. A box seen again with the text of the one
    // before is noted once, as it may still be closing; its button is pressed all the same.
    const bool ended = run_ends([&] {
        if (HWND box = app_->process().wait_for_message_box(0ms)) {
            const auto text = test_support::read_message_box(box).text;
            if (text.rfind(L"您确认", 0) != 0 && (boxes.empty() || boxes.back() != text)) boxes.push_back(text);
            test_support::press_button(box, IDOK);
        }
    });
    EXPECT_EQ(boxes, std::vector<std::wstring>{L"没有打印机，请选择打印机！ "});
    ASSERT_TRUE(ended);
    app_->settle();

    // Column 1 holds the outcomes, one for each of the six rows. The unchecked skip.doc keeps an
    // empty one, which sets it apart from d.pdf: that entry was in the run and was skipped by it.
    EXPECT_EQ(
        test_support::list_view_texts(app_->list(), 1),
        (std::vector<std::wstring>{L"已打印", L"失败：文件不存在", L"已跳过：不打印此类文件",
                                   L"失败：Word was unable to read this document. (0x800A03EC)", L"已打印", L""}));
    EXPECT_EQ(test_support::list_view_texts(app_->list()),
              (std::vector<std::wstring>{L"   2  pic.jpg", L"   1  missing.jpg", L"   1  d.pdf", L"   1  FAIL-OPEN.doc",
                                         L"   1  book.xlsx", L"   1  skip.doc"}))
        << "the entry texts do not change";
    // Printed are pic.jpg and book.xlsx, failed are missing.jpg and FAIL-OPEN.doc, skipped is
    // d.pdf: 2 + 2 + 1 makes the five checked entries. The two copies of pic.jpg count as one
    // entry. With nothing stopped, the summary has no stopped part.
    EXPECT_EQ(window_text(app_->control(ids::progress_text)), L"完成：已打印 2，失败 2，跳过 1");
    EXPECT_EQ(picture_job_titles(printer.jobs(), jobs_before).size(), 2u);

    const auto record = record_fields_after_time(record_lines(temp_));
    // A start line, five entries and an end line. The unchecked entry is missing from the record
    // altogether, so the places run from 1/5 to 5/5.
    ASSERT_EQ(record.size(), 7u);
    EXPECT_EQ(record[0], "start\tinteractive\tentries 5\tprinter " + test_support::utf8(default_printer_name()));
    EXPECT_THAT(record[1], testing::MatchesRegex("entry\t1/5\tcopies 2\t.*pic\\.jpg\t已打印"));
    EXPECT_THAT(record[2], testing::MatchesRegex("entry\t2/5\tcopies 1\t.*missing\\.jpg\t失败：.*"));
    EXPECT_THAT(record[3], testing::MatchesRegex("entry\t3/5\tcopies 1\t.*d\\.pdf\t已跳过：不打印此类文件"));
    EXPECT_THAT(record[4],
                testing::MatchesRegex(
                    "entry\t4/5\tcopies 1\t.*FAIL-OPEN\\.doc\t失败：Word was unable to read this document\\. .*"));
    EXPECT_THAT(record[5], testing::MatchesRegex("entry\t5/5\tcopies 1\t.*book\\.xlsx\t已打印"));
    EXPECT_EQ(record[6], "end\tcompleted\tprinted 2\tfailed 2\tskipped 1\tstopped 0");
    ASSERT_TRUE(closes());
}

TEST_F(GravelinInteractiveRun, StopButtonEndsTheRunAfterTheCurrentCopyAndMarksTheRest) {
    // The stop arrives while the second copy prints (each takes 1.5 s).
    start({L"SLOW-PRINT.xlsx", L"after.doc"}, {"   3  SLOW-PRINT.xlsx", "   1  after.doc"});
    print(IDYES);
    ASSERT_TRUE(eventually([&] { return second_copy_printing(); }, kRunTimeout));
    // One button serves both purposes and its text says which is in force. The message posted
    // below is the same one that started the run; it means stop because the run is under way.
    ASSERT_EQ(window_text(app_->control(ids::print_button)), L"停止打印");
    EXPECT_EQ(window_text(app_->control(ids::progress_text)), L"正在打印 1/2");
    ::PostMessageW(app_->main(), WM_COMMAND, MAKEWPARAM(ids::print_button, BN_CLICKED),
                   reinterpret_cast<LPARAM>(app_->control(ids::print_button)));
    ASSERT_TRUE(run_ends());
    app_->settle();

    const auto entries = log_.entries();
    EXPECT_EQ(office_stand_ins::entries_of(entries, "call", "PrintOut").size(), 2u);
    const auto closes_seen = office_stand_ins::entries_of(entries, "call", "Close");
    ASSERT_EQ(closes_seen.size(), 1u) << "the workbook left open is closed";
    EXPECT_THAT(closes_seen.front().arguments.front(), testing::HasSubstr("false")) << "without saving";
    EXPECT_THAT(opened_files(entries), ElementsAre("Excel.Workbooks SLOW-PRINT.xlsx"));
    const auto outcomes = test_support::list_view_texts(app_->list(), 1);
    ASSERT_EQ(outcomes.size(), 2u);
    // Copies 1 and 2 came out and the stop took effect before the third, so the outcome names copy
    // 3 as the first one missing. Someone printing the rest by hand knows where to go on.
    EXPECT_EQ(outcomes[0], L"已停止：第 3 份起未打印");
    EXPECT_EQ(outcomes[1], L"未打印：已停止");
    EXPECT_EQ(window_text(app_->control(ids::progress_text)), L"完成：已打印 0，失败 0，跳过 0，已停止 2");
    // Closing comes before the last check because the tool may keep its Excel for further
    // workbooks until then. The log is read afresh afterwards, so that it covers the shutdown too.
    ASSERT_TRUE(closes());
    EXPECT_TRUE(every_stand_in_exited(log_.entries())) << "no stand-in process is left";
}

// Nine copies of 1.5 s give about 13 s, room for a full round of the Tab key before the run ends
// by itself. With a few copies the print button could be back to its old text before Space reaches
// it.
TEST_F(GravelinInteractiveRun, FromTheKeyboardTabReachesTheStopButtonDuringARunAndSpaceStopsIt) {
    // Each copy takes 1.5 s: the run is still printing while the keys go round.
    start({L"SLOW-PRINT.doc", L"after.doc"}, {"   9  SLOW-PRINT.doc", "   1  after.doc"});
    // Simulated keys go to whichever window is in front, so the tool has to be there before the
    // first one is pressed.
    ASSERT_TRUE(test_support::bring_to_front(app_->main()));
    // Waits for the focus instead of reading it once: the tool handles a key in its own time, and
    // the next key must not be pressed before the focus has arrived.
    const auto focus_on = [&](int id) {
        return eventually([&] { return test_support::focus_of(app_->main()) == app_->control(id); });
    };
    ASSERT_TRUE(focus_on(ids::print_list));
    test_support::press_key(VK_TAB);
    ASSERT_TRUE(focus_on(ids::print_button));
    test_support::press_key(VK_SPACE);
    HWND box = app_->process().wait_for_message_box(20s);
    ASSERT_NE(box, nullptr);
    test_support::press_button(box, IDYES);
    ASSERT_TRUE(eventually([&] { return window_text(app_->control(ids::print_button)) == L"停止打印"; }, kRunTimeout));
    ASSERT_TRUE(focus_on(ids::print_button)) << "back on the button after the confirmation";

    // The round starts at the print button, so the first Tab wraps to the folder field and the
    // fourth comes back to the button. The order of this list is the tab order the window must
    // keep.
    for (const int id : {ids::document_folder_edit, ids::selection_menu_button, ids::print_list, ids::print_button}) {
        SCOPED_TRACE(id);
        test_support::press_key(VK_TAB);
        ASSERT_TRUE(focus_on(id));
    }
    EXPECT_EQ(window_text(app_->control(ids::print_button)), L"停止打印") << "still running";
    test_support::press_key(VK_SPACE);
    ASSERT_TRUE(run_ends());

    const auto entries = log_.entries();
    // How many copies came out depends on how long the keys took, so the test asks for fewer than
    // nine and not for an exact number. For the same reason the outcome is matched in part,
    // without the copy it stopped at.
    EXPECT_LT(office_stand_ins::entries_of(entries, "call", "PrintOut").size(), 9u);
    EXPECT_THAT(opened_files(entries), ElementsAre("Word.Documents SLOW-PRINT.doc")) << "the next entry not reached";
    const auto outcomes = test_support::list_view_texts(app_->list(), 1);
    ASSERT_EQ(outcomes.size(), 2u);
    EXPECT_THAT(outcomes[0], testing::HasSubstr(L"已停止"));
    EXPECT_EQ(outcomes[1], L"未打印：已停止");
    ASSERT_TRUE(closes());
}

TEST(GravelinPrintRun, AutomaticRunWritesTheRecordAndClosesEvenWhenTheRecordIsLocked) {
    for (const bool locked : {false, true}) {
        SCOPED_TRACE(locked ? "locked record" : "writable record");
        DocumentFolder docs({L"a.doc"});
        ScratchFolder temp;
        write_page_handoff(temp, docs.path(), "1", {"   1  a.doc"});
        // Starts the record with an older line after a UTF-8 mark, so the writable round can show
        // that the tool adds to the file instead of replacing it.
        test_support::write_file(temp.file(L"GravelinPrintLog.txt"), "\xEF\xBB\xBFold\r\n");
        // Held open without sharing, as another program holding the file would.
        HANDLE lock = locked ? ::CreateFileW(temp.file(L"GravelinPrintLog.txt").c_str(), GENERIC_READ, 0, nullptr,
                                             OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)
                             : INVALID_HANDLE_VALUE;
        // In the locked round the file must really be held, or the round would test nothing; in
        // the other round no handle may exist.
        ASSERT_EQ(locked, lock != INVALID_HANDLE_VALUE);
        office_stand_ins::StandInLog log;
        ChildProcess gravelin(gravelin_program(), temporary_folder_environment(temp));
        ASSERT_EQ(gravelin.wait_for_exit(kRunTimeout), 0u);
        // Released before the record is read below: opened with a share mode of 0, the file would
        // refuse the test's own read as well.
        if (locked) ::CloseHandle(lock);
        EXPECT_THAT(opened_files(log.entries()), ElementsAre("Word.Documents a.doc")) << "the run prints all the same";
        const auto record = record_fields_after_time(record_lines(temp));
        if (locked) {
            EXPECT_EQ(record, std::vector<std::string>{"old"}) << "the record is left as it was";
        } else {
            // The old line, the start, one entry and the end. The checks begin at record[1]
            // because record[0] is the line that was there before.
            ASSERT_EQ(record.size(), 4u);
            EXPECT_EQ(record[1], "start\tautomatic\tentries 1\tprinter " + test_support::utf8(default_printer_name()));
            EXPECT_THAT(record[2], testing::MatchesRegex("entry\t1/1\tcopies 1\t.*a\\.doc\t已打印"));
            EXPECT_EQ(record[3], "end\tcompleted\tprinted 1\tfailed 0\tskipped 0\tstopped 0");
        }
    }
}

// ---- Files that make Office ask a question: at the real limits, none of them waits ----

// Each entry's file name and what the record says of it after the path (outcome, note).
std::map<std::string, std::string> recorded_outcomes(const std::vector<std::string>& record) {
    // With the time removed, a line reads entry, place, copies, path, outcome and perhaps a note,
    // parted by tabs. The loop steps over three tabs to the path; what follows the path is kept
    // whole, so a note stays behind its outcome after a tab. Keyed by bare file name, a name
    // listed twice would keep its later outcome.
    std::map<std::string, std::string> outcomes;
    for (const auto& line : record_fields_after_time(record)) {
        if (line.rfind("entry\t", 0) != 0) continue;
        size_t field = 0;
        for (int i = 0; i < 3; ++i) field = line.find('\t', field) + 1;  // past entry, place, copies
        const size_t after_path = line.find('\t', field);
        const std::string path = line.substr(field, after_path - field);
        outcomes[path.substr(path.find_last_of('\\') + 1)] = line.substr(after_path + 1);
    }
    return outcomes;
}

TEST(GravelinOfficeQuestions, AutomaticRunOfFilesThatAskEndsWithinAMinuteAndSaysWhyEachFailed) {
    // Asked for with no buffer, the function returns the size needed, which is at least 1 for a
    // variable that is set, even to nothing. A 0 therefore means that no scale reaches the tool
    // from the test's own environment.
    ASSERT_EQ(::GetEnvironmentVariableW(L"GRAVELIN_OFFICE_TIMEOUT_SCALE", nullptr, 0), 0u)
        << "the real limits: a question would keep an open waiting for two minutes";
    // No notice to wait for at the end: the minute is the run's.
    TestNotificationArea no_notification_area(TestNotificationArea::Answer::Refuse);
    const std::vector<std::wstring> files{L"PASSWORD.doc",       L"CONVERT.doc", L"ENCODING.doc",  L"RORECOMMENDED.doc",
                                          L"WRITEPASSWORD.doc",  L"INUSE.doc",   L"PASSWORD.xlsx", L"LINKS.xlsx",
                                          L"RORECOMMENDED.xlsx", L"INUSE.xlsx",  L"pic.jpg"};
    DocumentFolder docs(files);
    ScratchFolder temp;
    std::vector<std::string> list;
    // Copying wide characters one by one into a narrow string works because these names are plain
    // ASCII; a name with other characters would be mangled.
    for (const auto& file : files) list.push_back("   1  " + std::string(file.begin(), file.end()));
    write_page_handoff(temp, docs.path(), "1", list);
    office_stand_ins::StandInLog log;
    test_printer::TestPrinter printer;

    ChildProcess gravelin(gravelin_program(), temporary_folder_environment(temp));
    // The limit is half of the two minutes an open may take, so a single file left waiting on a
    // question is enough to fail the test.
    ASSERT_EQ(gravelin.wait_for_exit(60s), 0u) << "no open waits on a question";

    const auto entries = log.entries();
    EXPECT_THAT(office_stand_ins::entries_of(entries, "dialog"), testing::IsEmpty());
    EXPECT_THAT(office_stand_ins::entries_of(entries, "recent-files"), testing::IsEmpty());
    EXPECT_THAT(office_stand_ins::entries_of(entries, "update-links"), testing::IsEmpty()) << "links are not updated";
    // Ten of the eleven files go through Office; pic.jpg does not. The two files with a password
    // are among the ten, because an Open that returns with an error is logged as well.
    EXPECT_EQ(opened_files(entries).size(), files.size() - 1) << "every document and workbook was opened";
    // For a workbook the record carries Excel's own message and code, while for a Word document
    // with a password it carries the tool's own short text. A change to either wording has to be
    // made here too.
    const std::string excel_password =
        "失败：The password you supplied is not correct. Verify that the CAPS LOCK key is off and be sure to use the "
        "correct capitalization. (0x800A03EC)";
    EXPECT_EQ(recorded_outcomes(record_lines(temp)),
              (std::map<std::string, std::string>{{"PASSWORD.doc", "失败：文档有密码保护"},
                                                  {"CONVERT.doc", "已打印"},
                                                  {"ENCODING.doc", "已打印"},
                                                  {"RORECOMMENDED.doc", "已打印"},
                                                  {"WRITEPASSWORD.doc", "已打印"},
                                                  {"INUSE.doc", "已打印"},
                                                  {"PASSWORD.xlsx", excel_password},
                                                  {"LINKS.xlsx", "已打印"},
                                                  {"RORECOMMENDED.xlsx", "已打印"},
                                                  {"INUSE.xlsx", "已打印\t未保存：工作簿只能以只读方式打开"},
                                                  {"pic.jpg", "已打印"}}));
    const auto saves = office_stand_ins::entries_of(entries, "call", "Save");
    // Of the four workbooks, PASSWORD.xlsx never opened and INUSE.xlsx opened for reading only,
    // which leaves two to save. The one in use is still printed, and its record line says that it
    // was not saved.
    EXPECT_EQ(saves.size(), 2u) << "LINKS and RORECOMMENDED are saved; the workbook in use is not";
    for (const auto& save : saves) EXPECT_TRUE(save.ok()) << save;
    EXPECT_TRUE(every_stand_in_exited(entries)) << "no Word or Excel is left running";
}

// ---- Office that does not answer: limits at a twentieth (open 6 s, print 30 s, other 3 s) ----

class GravelinOfficeNotAnswering : public testing::Test {
protected:
    // At 0.05 the real limits of 120 s, 600 s and 60 s become 6 s, 30 s and 3 s. As a member it is
    // set before a test body starts the tool and stays set until the test is over.
    office_stand_ins::ScopedEnvironment scale_{L"GRAVELIN_OFFICE_TIMEOUT_SCALE", L"0.05"};
    office_stand_ins::StandInLog log_;
    ScratchFolder temp_;
};

TEST_F(GravelinOfficeNotAnswering, AutomaticRunGoesOnAfterADocumentHangsInOpenAndEnds) {
    DocumentFolder docs({L"a.doc", L"HANG-OPEN.doc", L"c.doc", L"d.xlsx"});
    write_page_handoff(temp_, docs.path(), "1", {"   1  a.doc", "   1  HANG-OPEN.doc", "   1  c.doc", "   1  d.xlsx"});

    ChildProcess gravelin(gravelin_program(), temporary_folder_environment(temp_));
    const auto ended = end_after_the_notice(gravelin, temp_, kRunTimeout);
    EXPECT_TRUE(ended.waited) << "the run ends by itself, and its notice waits to be seen";
    ASSERT_EQ(ended.exit_code, 0u);

    const auto entries = log_.entries();
    EXPECT_THAT(office_stand_ins::entries_of(entries, "dialog"), testing::SizeIs(1));
    // HANG-OPEN.doc is missing because its Open never returned and so was never logged; the dialog
    // entry above is the trace it leaves.
    EXPECT_THAT(opened_files(entries),
                ElementsAre("Word.Documents a.doc", "Word.Documents c.doc", "Excel.Workbooks d.xlsx"))
        << "the entries after the one that hung are printed";
    EXPECT_EQ(office_stand_ins::entries_of(entries, "call", "PrintOut").size(), 3u);
    EXPECT_TRUE(every_stand_in_exited(entries)) << "the Word that hung was ended; no stand-in is left";
    const auto record = record_fields_after_time(record_lines(temp_));
    // A start line, four entries and an end line; record[2] is therefore the second entry, the one
    // that hung.
    ASSERT_EQ(record.size(), 6u);
    EXPECT_THAT(
        record[2],
        testing::MatchesRegex(
            "entry\t2/4\tcopies 1\t.*HANG-OPEN\\.doc\t失败：Word 在 .* 秒内没有响应\tWord ended \\(process \\d+\\)"))
        << "the record names the entry that did not answer, and that its Word was ended";
}

TEST_F(GravelinOfficeNotAnswering, AWorkbookHangingInPrintOutIsEndedAndANewExcelPrintsTheNext) {
    DocumentFolder docs({L"HANG-PRINT.xlsx", L"next.xlsx"});
    write_page_handoff(temp_, docs.path(), "1", {"   1  HANG-PRINT.xlsx", "   1  next.xlsx"});

    ChildProcess gravelin(gravelin_program(), temporary_folder_environment(temp_));
    ASSERT_EQ(end_after_the_notice(gravelin, temp_, kRunTimeout).exit_code, 0u) << "HANG-PRINT.xlsx was not printed";

    const auto entries = log_.entries();
    const auto excels = office_stand_ins::started_processes(entries, "Excel");
    EXPECT_EQ(excels.size(), 2u) << "a new Excel after the one that hung";
    const auto prints = office_stand_ins::entries_of(entries, "call", "PrintOut");
    ASSERT_EQ(prints.size(), 1u) << "the hanging print out never returned";
    const auto opens = office_stand_ins::entries_of(entries, "call", "Open");
    // Both workbooks opened, each in its own Excel, yet one PrintOut was logged. Comparing process
    // ids shows that it came from the second Excel: the tool did not go back to the one that hung.
    ASSERT_EQ(opens.size(), 2u);
    EXPECT_EQ(prints[0].pid, opens[1].pid) << "the second workbook printed in the new Excel";
    EXPECT_NE(opens[0].pid, opens[1].pid);
    EXPECT_TRUE(every_stand_in_exited(entries));
}

// The user's Word, which hangs in Quit, runs while the tool prints a list without Office; then
// the tool is asked to close close_requests times in a row.
class GravelinClosingWithTheUsersWordHanging : public GravelinOfficeNotAnswering {
protected:
    // during_shutdown: once the shutdown waits for the user's Word.
    void run_and_close(int close_requests, const std::function<void(Gravelin&)>& during_shutdown = {}) {
        {
            // The variable is set just while the user's Word starts, so that this Word inherits
            // it. The tool starts after the block has ended and does not pass the hang on to any
            // Office of its own.
            office_stand_ins::ScopedEnvironment hang(L"OFFICE_STAND_IN_HANG_QUIT", L"1");
            users_word_ =
                std::make_unique<ChildProcess>(office_stand_ins::stand_in_program(office_stand_ins::kWordProgram));
        }
        ASSERT_TRUE(office_stand_ins::wait_until_running(L"Word.Application", 20s));
        // A PDF is skipped without starting Office, so the log holds nothing but the user's Word.
        // The run itself is still needed: closing after an unanswered or refused question leaves
        // Office alone.
        DocumentFolder docs({L"d.pdf"});
        write_page_handoff(temp_, docs.path(), "0", {"   1  d.pdf"});
        Gravelin app(temp_);
        ASSERT_TRUE(eventually([&] { return test_support::list_view_count(app.list()) == 1; }));
        ::PostMessageW(app.main(), WM_COMMAND, MAKEWPARAM(ids::print_button, BN_CLICKED),
                       reinterpret_cast<LPARAM>(app.control(ids::print_button)));
        HWND box = app.process().wait_for_message_box(20s);
        ASSERT_NE(box, nullptr);
        test_support::press_button(box, IDYES);
        app.settle();

        // Posted one after the other without waiting, so a second request is in the queue when the
        // first is handled and is met while the shutdown handles messages.
        for (int i = 0; i < close_requests; ++i) ::PostMessageW(app.main(), WM_CLOSE, 0, 0);
        if (during_shutdown) {
            // The dialog entry for Quit appears when the user's Word begins to hang, which marks
            // the moment the shutdown starts to wait. The callback has to do its work within the 3
            // s before the tool gives up.
            ASSERT_TRUE(eventually(
                [&] { return !office_stand_ins::entries_of(log_.entries(), "dialog", "Quit").empty(); }, kRunTimeout));
            during_shutdown(app);
        }
        EXPECT_TRUE(app.process().wait_for_exit(kRunTimeout).has_value()) << "the tool closes";
    }
    // The user's Word hangs in Quit and the tool leaves it running, so nothing else would end it.
    // Done here and not in the test bodies, it also happens after a failed assertion.
    void TearDown() override {
        if (users_word_) users_word_->kill();
    }

    win32::com_apartment apartment_;
    std::unique_ptr<ChildProcess> users_word_;
};

TEST_F(GravelinClosingWithTheUsersWordHanging, TheUsersWordHangingAtTheShutdownIsLeftRunningAndTheToolCloses) {
    // A fatal failure inside the helper leaves the helper alone; this macro makes the test stop as
    // well, instead of checking a run that never came about.
    ASSERT_NO_FATAL_FAILURE(run_and_close(1));
    EXPECT_THAT(office_stand_ins::entries_of(log_.entries(), "dialog", "Quit"), testing::SizeIs(1));
    EXPECT_TRUE(users_word_->running()) << "the user's Word is never ended";
    const auto record = record_fields_after_time(record_lines(temp_));
    ASSERT_FALSE(record.empty());
    // The 3 s in the text is the scaled limit for calls other than open and print, and changes
    // with scale_. The line is the last of the record because the shutdown comes after the run's
    // end line.
    EXPECT_THAT(record.back(), testing::MatchesRegex("office shutdown\tWord\tfailed\tWord 在 3 秒内没有响应"));
}

// The second request arrives while the shutdown waits for the user's Word, handling messages.
TEST_F(GravelinClosingWithTheUsersWordHanging, ASecondCloseRequestDuringTheOfficeShutdownIsIgnored) {
    ASSERT_NO_FATAL_FAILURE(run_and_close(2));
    // A second shutdown, begun from inside the first, would show up as a second Quit dialog or as
    // a second shutdown line; both are counted.
    EXPECT_THAT(office_stand_ins::entries_of(log_.entries(), "dialog", "Quit"), testing::SizeIs(1))
        << "one Quit to the user's Word";
    std::vector<std::string> shutdown_lines;
    for (const auto& fields : record_fields_after_time(record_lines(temp_)))
        if (fields.starts_with("office shutdown")) shutdown_lines.push_back(fields);
    EXPECT_THAT(shutdown_lines, ElementsAre("office shutdown\tWord\tfailed\tWord 在 3 秒内没有响应"));
}

std::vector<std::string> lines_starting(const std::vector<std::string>& fields, std::string_view start) {
    std::vector<std::string> found;
    for (const auto& line : fields)
        if (line.starts_with(start)) found.push_back(line);
    return found;
}

// The press is handled (sent, so it returns once the window has handled it) while the shutdown
// still waits for the user's Word: no question comes, no run starts, and the tool closes.
TEST_F(GravelinClosingWithTheUsersWordHanging, APrintPressDuringTheOfficeShutdownStartsNothing) {
    // Filled in while the tool is still closing and checked after it has gone. The shutdown line
    // is written when the wait for Word is over, so finding none at the press shows that the press
    // came in time.
    std::vector<std::string> shutdown_lines_at_press;
    bool press_handled = false;
    ASSERT_NO_FATAL_FAILURE(run_and_close(1, [&](Gravelin& app) {
        DWORD_PTR result = 0;
        // Sent with a limit of 20 s, so a window that stopped handling messages gives 0 and a
        // failed check, not a test that hangs. A posted press would not tell when, or whether, it
        // had been handled.
        press_handled = ::SendMessageTimeoutW(app.main(), WM_COMMAND, MAKEWPARAM(ids::print_button, BN_CLICKED),
                                              reinterpret_cast<LPARAM>(app.control(ids::print_button)),
                                              SMTO_ABORTIFHUNG, 20000, &result) != 0;
        shutdown_lines_at_press = lines_starting(record_fields_after_time(record_lines(temp_)), "office shutdown");
    }));
    EXPECT_TRUE(press_handled) << "the window answered the press at once";
    EXPECT_THAT(shutdown_lines_at_press, testing::IsEmpty()) << "pressed while the shutdown still waited";
    const auto record = record_fields_after_time(record_lines(temp_));
    // The record is read again after the exit, when a run started by the press would have left its
    // own start line. The one line expected is from the run that run_and_close() made.
    EXPECT_THAT(lines_starting(record, "start"), testing::SizeIs(1)) << "the one run before the close";
    EXPECT_THAT(office_stand_ins::entries_of(log_.entries(), "dialog", "Quit"), testing::SizeIs(1));
}

}  // namespace
