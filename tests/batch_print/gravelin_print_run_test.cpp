// The real Gravelin.exe printing: Word and Excel through the recording stand-ins, pictures on
// the test printer, in automatic and interactive runs.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "batch_print/ui_constants.h"
#include "child_process.h"
#include "gravelin_test_support.h"
#include "office_standins.h"
#include "remote_list_view.h"
#include "scratch_folder.h"
#include "test_printer.h"
#include "win32/com_apartment.h"

namespace {

using namespace gravelin_test;
using office_standins::LogEntry;
using test_support::ChildProcess;
using test_support::ScratchFolder;
using testing::ElementsAre;
namespace ids = batch_print::ids;

constexpr auto kRunTimeout = 90s;

std::wstring picture_fixture(const std::wstring& name) {
    const char* folder = std::getenv("PICTURE_FIXTURES");
    if (!folder) throw std::runtime_error("PICTURE_FIXTURES is not set");
    return test_printer::windows_path(folder) + L"\\" + name;
}

// A document folder with the files of the list; Office stand-ins open only files that exist.
class DocumentFolder {
public:
    explicit DocumentFolder(const std::vector<std::wstring>& files) {
        for (const auto& file : files) {
            if (file.ends_with(L".jpg"))
                std::filesystem::copy_file(picture_fixture(L"landscape.jpg"), folder_.file(file));
            else
                test_support::write_file(folder_.file(file), "content");
        }
    }
    std::wstring path() const { return folder_.path(); }

private:
    ScratchFolder folder_;
};

void write_page_handoff(const ScratchFolder& temp, const std::wstring& doc_path, const std::string& flag,
                        const std::vector<std::string>& entries) {
    test_support::write_file(temp.file(L"GravelinParaSP.Dat"),
                             utf8_with_mark({doc_path, std::wstring(flag.begin(), flag.end()), L"40", L"30", L"700",
                                             L"500", L"210", L"297"}));
    test_support::write_file(temp.file(L"GravelinDataSP.Dat"), crlf(entries));
}

std::map<std::wstring, std::wstring> temporary_folder_environment(const ScratchFolder& temp) {
    auto folder = temp.path();
    folder.pop_back();
    return {{L"TMP", folder}, {L"TEMP", folder}};
}

// The file names that were opened, in the order the stand-ins saw them, across Word and Excel.
std::vector<std::string> opened_files(const std::vector<LogEntry>& entries) {
    std::vector<std::string> files;
    for (const auto& entry : office_standins::entries_of(entries, "call", "Open")) {
        const auto& name = entry.arguments.at(0);
        files.push_back(entry.object + " " + name.substr(name.find_last_of('\\') + 1));
    }
    return files;
}

std::vector<std::string> picture_job_titles(const std::vector<test_printer::Job>& jobs, size_t from) {
    std::vector<std::string> titles;
    for (size_t i = from; i < jobs.size(); ++i) titles.push_back(jobs[i].title);
    return titles;
}

bool every_standin_exited(const std::vector<LogEntry>& entries) {
    auto pids = office_standins::started_processes(entries, "Word");
    const auto excel = office_standins::started_processes(entries, "Excel");
    pids.insert(excel.begin(), excel.end());
    return office_standins::all_exited(pids, 15s);
}

TEST(GravelinPrintRun, AutomaticRunPrintsEveryKindInListOrderAndCloses) {
    DocumentFolder docs({L"a.doc", L"b.xlsx", L"c.docx", L"pic.jpg", L"d.pdf", L"e.txt"});
    ScratchFolder temp;
    write_page_handoff(temp, docs.path(), "1",
                       {"   1  a.doc", "   1  b.xlsx", "   2  c.docx", "   2  pic.jpg", "   1  d.pdf", "   1  e.txt"});
    office_standins::StandInLog log;
    test_printer::TestPrinter printer;
    const size_t jobs_before = printer.jobs().size();

    ChildProcess gravelin(gravelin_program(), temporary_folder_environment(temp));
    ASSERT_EQ(gravelin.wait_for_exit(kRunTimeout), 0u) << "the automatic run closes the tool by itself";

    const auto entries = log.entries();
    EXPECT_THAT(opened_files(entries), ElementsAre("Word.Documents a.doc", "Excel.Workbooks b.xlsx",
                                                   "Word.Documents c.docx"));
    const auto word_prints = office_standins::entries_of(entries, "call", "PrintOut");
    EXPECT_EQ(std::count_if(word_prints.begin(), word_prints.end(),
                            [](const LogEntry& e) { return e.object == "Word.Document"; }),
              3);
    for (const auto& print : word_prints) {
        if (print.object == "Word.Document") {
            EXPECT_THAT(print.arguments, ElementsAre("Background=BOOL:false"));
        }
    }
    EXPECT_EQ(office_standins::entries_of(entries, "put", "AutomationSecurity").size(), 3u)
        << "two Words and one Excel, each with macros disabled";
    EXPECT_THAT(picture_job_titles(printer.jobs(), jobs_before), ElementsAre("图片打印 ", "图片打印 "));
    EXPECT_TRUE(test_support::exists(temp.file(L"GravelinParaSP.Dat")));
    EXPECT_TRUE(test_support::exists(temp.file(L"GravelinDataSP.Dat")));
    EXPECT_TRUE(every_standin_exited(entries)) << "no Word or Excel is left running";
}

TEST(GravelinPrintRun, OfficeFailuresAreSilentAndTheRunGoesOn) {
    DocumentFolder docs({L"FAIL-OPEN.doc", L"FAIL-PRINT.doc", L"FAIL-OPEN.xls", L"FAIL-PRINT.xlsx",
                         L"FAIL-SAVE.xls", L"last.doc"});
    ScratchFolder temp;
    write_page_handoff(temp, docs.path(), "1",
                       {"   1  FAIL-OPEN.doc", "   1  FAIL-PRINT.doc", "   1  FAIL-OPEN.xls", "   1  FAIL-PRINT.xlsx",
                        "   1  FAIL-SAVE.xls", "   1  last.doc"});
    office_standins::StandInLog log;

    ChildProcess gravelin(gravelin_program(), temporary_folder_environment(temp));
    EXPECT_EQ(gravelin.wait_for_message_box(0ms), nullptr);
    ASSERT_EQ(gravelin.wait_for_exit(kRunTimeout), 0u) << "nothing is shown, the tool closes by itself";

    const auto entries = log.entries();
    EXPECT_EQ(opened_files(entries).back(), "Word.Documents last.doc");
    const auto closes = office_standins::entries_of(entries, "call", "Close");
    EXPECT_EQ(closes.size(), 2u) << "the workbooks that were open when a step failed are closed";
    for (const auto& close : closes) EXPECT_THAT(close.arguments.front(), testing::HasSubstr("false"));
    EXPECT_TRUE(every_standin_exited(entries));
}

TEST(GravelinPrintRun, AutomaticRunWithACopiesFieldThatDoesNotConvertReportsAndCloses) {
    DocumentFolder docs({L"a.doc", L"b.doc"});
    ScratchFolder temp;
    write_page_handoff(temp, docs.path(), "1", {"   1  a.doc", "x1    b.doc"});
    office_standins::StandInLog log;

    ChildProcess gravelin(gravelin_program(), temporary_folder_environment(temp));
    HWND box = gravelin.wait_for_message_box(kRunTimeout);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(test_support::read_message_box(box).text, L"'x1' 不是有效的整数值");
    test_support::press_button(box, IDOK);
    ASSERT_EQ(gravelin.wait_for_exit(30s), 0u);
    EXPECT_THAT(opened_files(log.entries()), ElementsAre("Word.Documents a.doc"));
}

class GravelinInteractiveRun : public testing::Test {
protected:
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
        HWND box = app_->process().wait_for_message_box(20s);
        if (!box) return L"(no confirmation)";
        const auto text = test_support::read_message_box(box).text;
        test_support::press_button(box, answer);
        return text;
    }
    bool closes() {
        ::PostMessageW(app_->main(), WM_CLOSE, 0, 0);
        return app_->process().wait_for_exit(kRunTimeout).has_value();
    }

    win32::com_apartment apartment_;  // for looking up running objects
    ScratchFolder temp_;
    office_standins::StandInLog log_;
    std::unique_ptr<DocumentFolder> docs_;
    std::unique_ptr<Gravelin> app_;
};

TEST_F(GravelinInteractiveRun, AnswerNoPrintsNothingAndClosingTouchesNoOffice) {
    start({L"a.doc"}, {"   1  a.doc"});
    const auto question = print(IDNO);
    EXPECT_EQ(question,
              L"您确认操作系统默认的打印机是你当前需要输出的打印机吗？\r如果继续，软件将自动调用默认打印机自动连续打印，"
              L"且不会再提示确认！\r\r打印之前，务必确认电脑已经安装了Office程序！\r打印之前，建议先关闭已经打开的"
              L"Word/Excel文件！退出本程序时，会关闭所有Word/Excel文档！是否继续打印？");
    app_->settle();
    ASSERT_TRUE(closes());
    EXPECT_TRUE(log_.entries().empty());
}

TEST_F(GravelinInteractiveRun, ClosingAfterARunQuitsTheToolsExcelAndTheRunningWord) {
    ChildProcess running_word(office_standins::standin_program(L"WordStandIn.exe"));
    ASSERT_TRUE(office_standins::wait_until_running(L"Word.Application", 20s));
    start({L"a.doc", L"b.xlsx"}, {"   1  a.doc", "   1  b.xlsx"});
    print(IDYES);
    ASSERT_TRUE(eventually([&] { return office_standins::entries_of(log_.entries(), "call", "Close").size() == 1; },
                           kRunTimeout));
    app_->settle();
    EXPECT_TRUE(app_->process().running()) << "an interactive run leaves the window open";

    ASSERT_TRUE(closes());
    const auto entries = log_.entries();
    const auto quits = office_standins::entries_of(entries, "call", "Quit");
    std::vector<std::string> quitters;
    for (const auto& quit : quits) quitters.push_back(quit.object);
    EXPECT_THAT(quitters, ElementsAre("Word.Application", "Word.Application", "Excel.Application"))
        << "the run's own Word, then at closing the running Word and the tool's Excel";
    EXPECT_TRUE(running_word.wait_for_exit(15s).has_value()) << "the user's running Word was told to quit";
    EXPECT_TRUE(every_standin_exited(entries));
}

TEST_F(GravelinInteractiveRun, CloseRequestDuringARunClosesOnlyAfterTheRun) {
    start({L"SLOW-PRINT.doc", L"after.doc"}, {"   2  SLOW-PRINT.doc", "   1  after.doc"});
    print(IDYES);
    ASSERT_TRUE(eventually([&] { return !office_standins::entries_of(log_.entries(), "call", "PrintOut").empty(); },
                           kRunTimeout));
    ::PostMessageW(app_->main(), WM_CLOSE, 0, 0);
    // A second press during the run is ignored: no second confirmation appears.
    ::PostMessageW(app_->main(), WM_COMMAND, MAKEWPARAM(ids::print_button, BN_CLICKED),
                   reinterpret_cast<LPARAM>(app_->control(ids::print_button)));
    EXPECT_EQ(app_->process().wait_for_message_box(500ms), nullptr);
    EXPECT_TRUE(::IsWindow(app_->main())) << "the window stays while the run goes on";

    ASSERT_TRUE(app_->process().wait_for_exit(kRunTimeout).has_value());
    const auto entries = log_.entries();
    EXPECT_THAT(opened_files(entries), ElementsAre("Word.Documents SLOW-PRINT.doc", "Word.Documents after.doc"));
    EXPECT_EQ(office_standins::entries_of(entries, "call", "PrintOut").size(), 3u);
    EXPECT_TRUE(every_standin_exited(entries));
}

}  // namespace
