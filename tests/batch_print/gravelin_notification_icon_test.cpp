// The real Gravelin.exe in automatic runs, seen from a notification area of the test's own: the
// icon's tips, its menu, the notice at the end and the icon's removal; then against Wine's own
// notification area, and the default printer named in the window.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <windows.h>
#include <shellapi.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "batch_print/outside_names.h"
#include "batch_print/ui/main_window.h"
#include "child_process.h"
#include "gravelin_test_support.h"
#include "message_box_answerer.h"
#include "message_pumping.h"
#include "office_stand_ins.h"
#include "print_run_fixtures.h"
#include "remote_list_view.h"
#include "scratch_folder.h"
#include "test_notification_area.h"
#include "test_printer.h"

namespace {

using namespace gravelin_test;
using test_support::ChildProcess;
using test_support::pump_until;
using test_support::ScratchFolder;
using testing::ElementsAre;
using testing::HasSubstr;

constexpr auto kRunTimeout = 90s;

// The record's start line as it should read: the run, its entries and the printer.
std::string start_line(const std::string& run, int entries) {
    return "start\t" + run + "\tentries " + std::to_string(entries) + "\tprinter " +
           test_support::utf8(default_printer_name());
}

std::vector<IconCall> adds(const std::vector<IconCall>& calls) {
    std::vector<IconCall> seen;
    for (const auto& call : calls)
        if (call.code == NIM_ADD) seen.push_back(call);
    return seen;
}

// The window of any process whose caption holds `part`.
struct CaptionSearch {
    std::wstring part;
    HWND found = nullptr;
};

BOOL CALLBACK find_caption(HWND window, LPARAM param) {
    auto* search = reinterpret_cast<CaptionSearch*>(param);
    if (!::IsWindowVisible(window) || test_support::window_text(window).find(search->part) == std::wstring::npos)
        return TRUE;
    search->found = window;
    return FALSE;
}

HWND window_with_caption(const std::wstring& part) {
    CaptionSearch search{part};
    ::EnumWindows(find_caption, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// A balloon of another process: a visible tooltip window with the balloon style.
BOOL CALLBACK find_balloon(HWND window, LPARAM found) {
    DWORD process = 0;
    ::GetWindowThreadProcessId(window, &process);
    if (process == ::GetCurrentProcessId() || !::IsWindowVisible(window) ||
        window_class(window) != L"tooltips_class32" || !(::GetWindowLongW(window, GWL_STYLE) & 0x40 /* TTS_BALLOON */))
        return TRUE;
    *reinterpret_cast<HWND*>(found) = window;
    return FALSE;
}

HWND notice_window() {
    HWND found = nullptr;
    ::EnumWindows(find_balloon, reinterpret_cast<LPARAM>(&found));
    return found;
}

// The run record shown in a viewer: true once its window is there; the viewer is ended.
bool record_opened() {
    HWND record_window = nullptr;
    if (!eventually([&] { return (record_window = window_with_caption(L"GravelinPrintLog")) != nullptr; }))
        return false;
    DWORD viewer = 0;
    ::GetWindowThreadProcessId(record_window, &viewer);
    office_stand_ins::end_processes({viewer});
    return true;
}

std::vector<std::string> lines_starting(const std::vector<std::string>& record, const std::string& start) {
    std::vector<std::string> found;
    for (const auto& line : record_fields_after_time(record))
        if (line.starts_with(start)) found.push_back(line);
    return found;
}

class GravelinNotificationIcon : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(area_.found_first()) << "Shell_NotifyIconW would not find the test's area"; }

    void start(const std::vector<std::wstring>& files, const std::vector<std::string>& entries) {
        docs_ = std::make_unique<DocumentFolder>(files);
        write_page_handoff(temp_, docs_->path(), "1", entries);
        gravelin_ = std::make_unique<ChildProcess>(gravelin_program(), temporary_folder_environment(temp_));
    }

    // The icon as it was first added.
    IconCall added() const {
        EXPECT_TRUE(eventually([&] { return !adds(area_.calls()).empty(); }));
        const auto seen = adds(area_.calls());
        return seen.empty() ? IconCall{} : seen.front();
    }

    // Opens the icon's menu as a right click on it does and chooses the item at `position`
    // (counted from 1) with the keyboard.
    void choose_from_menu(const IconCall& icon, int position) {
        TestNotificationArea::send_event(icon, WM_CONTEXTMENU);
        HWND menu = gravelin_->wait_for_window(L"#32768", 10s);
        ASSERT_NE(menu, nullptr) << "the icon's menu did not open";
        for (int i = 0; i < position; ++i) ::PostMessageW(menu, WM_KEYDOWN, VK_DOWN, 0);
        ::PostMessageW(menu, WM_KEYDOWN, VK_RETURN, 0);
        ASSERT_TRUE(eventually([&] { return !::IsWindowVisible(menu); })) << "the menu did not close";
    }

    bool no_message_box() const { return gravelin_->wait_for_message_box(0ms) == nullptr; }

    TestNotificationArea area_{TestNotificationArea::Answer::Accept};
    office_stand_ins::StandInLog log_;
    ScratchFolder temp_;
    std::unique_ptr<DocumentFolder> docs_;
    std::unique_ptr<ChildProcess> gravelin_;
};

TEST_F(GravelinNotificationIcon, MixedRunCountsUpInTheTipAsksNothingAndNoticesTheTwoFailures) {
    test_printer::TestPrinter printer;
    start({L"pic.jpg", L"FAIL-OPEN.doc"}, {"   1  pic.jpg", "   1  FAIL-OPEN.doc", "   1  missing.jpg"});

    bool asked = false;
    ASSERT_TRUE(eventually(
        [&] {
            asked = asked || !no_message_box();
            return !notices(area_.calls()).empty();
        },
        kRunTimeout))
        << "no notice";
    EXPECT_FALSE(asked) << "an automatic run shows no message box";
    EXPECT_TRUE(gravelin_->running()) << "the tool waits for the notice";

    const auto calls = area_.calls();
    EXPECT_EQ(area_.refused_calls(), 0);
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.front().code, static_cast<DWORD>(NIM_ADD));
    EXPECT_TRUE(calls.front().flags & NIF_ICON) << "the program's icon";
    EXPECT_THAT(tips(calls),
                ElementsAre(L"连续打印", L"连续打印：正在打印 1/3 pic.jpg", L"连续打印：正在打印 2/3 FAIL-OPEN.doc",
                            L"连续打印：正在打印 3/3 missing.jpg", L"连续打印：完成：已打印 1，失败 2，跳过 0",
                            L"连续打印：2 项未打印\n单击查看打印记录"));
    const IconCall notice = notices(calls).front();
    EXPECT_EQ(notice.info_title, L"连续打印：2 项未打印");
    EXPECT_EQ(notice.info_flags & NIIF_ICON_MASK, static_cast<DWORD>(NIIF_WARNING));
    EXPECT_THAT(test_support::utf8(notice.info),
                testing::MatchesRegex("FAIL-OPEN\\.doc：失败：Word was unable to read this document\\..*\n"
                                      "missing\\.jpg：失败：文件不存在\n单击查看打印记录"));

    // A click on the notice opens the run record, and the tool ends.
    TestNotificationArea::send_event(calls.front(), NIN_BALLOONUSERCLICK);
    ASSERT_EQ(gravelin_->wait_for_exit(30s), 0u);
    EXPECT_TRUE(record_opened()) << "the run record was not opened";
    EXPECT_EQ(area_.calls().back().code, static_cast<DWORD>(NIM_DELETE)) << "the icon is removed at the end";
    const auto record = record_fields_after_time(record_lines(temp_));
    ASSERT_EQ(record.size(), 5u);
    EXPECT_EQ(record[0], start_line("automatic", 3));
    EXPECT_THAT(record[3], HasSubstr("missing.jpg\t失败：文件不存在")) << "the record keeps the reason";
}

// A press of the print button before the automatic run's timer starts that run as the timer would
// (hidden, no question, the icon and its notice), and the timer then does nothing. The window is
// this program's own, so that the press is sure to come first: it is posted as soon as the first
// activation has armed the timer, and a timer's message is only made when none is posted.
TEST_F(GravelinNotificationIcon, APressBeforeTheTimerStartsTheOneAutomaticRun) {
    test_printer::TestPrinter printer;
    const size_t jobs_before = printer.jobs().size();
    docs_ = std::make_unique<DocumentFolder>(std::vector<std::wstring>{L"pic.jpg"});
    write_page_handoff(temp_, docs_->path(), "1", {"   1  pic.jpg", "   1  missing.jpg"});
    test_support::use_as_temporary_folder(temp_);
    test_support::MessageBoxAnswerer answerer;
    batch_print::ui::MainWindow window;
    window.show();
    ASSERT_EQ(window.print_list().size(), 2u) << "loaded at the first activation";
    ::PostMessageW(test_support::find_control(window.handle(), batch_print::ids::print_button), BM_CLICK, 0, 0);

    int ticks = 0;
    const auto count_ticks = [&](const MSG& message) {
        if (message.message == WM_TIMER && message.wParam == batch_print::ids::automatic_run_timer) ++ticks;
    };
    ASSERT_TRUE(pump_until([&] { return !notices(area_.calls()).empty(); }, kRunTimeout, count_ticks)) << "no notice";
    EXPECT_EQ(ticks, 0) << "the timer does nothing once the press has started the run";
    EXPECT_TRUE(answerer.seen().empty()) << "the automatic run asks nothing";
    EXPECT_FALSE(::IsWindowVisible(window.handle()));
    EXPECT_EQ(printer.jobs().size(), jobs_before + 1) << "the picture is printed once";
    EXPECT_EQ(adds(area_.calls()).size(), 1u);
    const auto record = record_lines(temp_);
    EXPECT_THAT(lines_starting(record, "start\t"), ElementsAre(start_line("automatic", 2))) << "one run";
    EXPECT_THAT(lines_starting(record, "end\t"),
                ElementsAre("end\tcompleted\tprinted 1\tfailed 1\tskipped 0\tstopped 0"))
        << "a press after the timer would have stopped the run";

    // Closed while its notice waits, the window goes and the icon with it.
    window.close();
    EXPECT_TRUE(pump_until([&] { return window.handle() == nullptr; }, 30s));
    EXPECT_EQ(area_.icons_held(), 0u);
}

// Five automatic runs that write one record and each leave entries unprinted, one after the
// other and overlapping: each takes over the notice of the one that waited, which ends, so one
// icon is left, counting all of them.
TEST_F(GravelinNotificationIcon, FiveRunsThatLeaveEntriesUnprintedLeaveOneIconCountingThemAll) {
    std::vector<std::unique_ptr<ChildProcess>> runs;
    for (int run = 1; run <= 5; ++run) {
        std::vector<std::string> entries;
        for (int entry = 1; entry <= run; ++entry) {
            const std::string name = std::to_string(run) + "-" + std::to_string(entry) + ".jpg";
            entries.push_back("   1  " + name);
        }
        // Each reads the hand-off at its start: the next one's is written once this one's run
        // began.
        write_page_handoff(temp_, temp_.path(), "1", entries);
        runs.push_back(std::make_unique<ChildProcess>(gravelin_program(), temporary_folder_environment(temp_)));
        ASSERT_TRUE(eventually(
            [&] { return lines_starting(record_lines(temp_), "start\t").size() == static_cast<size_t>(run); },
            kRunTimeout))
            << "run " << run << " did not start";
    }
    const auto still_running = [&] {
        return std::count_if(runs.begin(), runs.end(), [](const auto& run) { return run->running(); });
    };
    ASSERT_TRUE(eventually(
        [&] { return lines_starting(record_lines(temp_), "end\t").size() == 5 && still_running() == 1; }, kRunTimeout))
        << still_running() << " still running";
    for (auto& run : runs) {
        if (run->running()) continue;
        EXPECT_EQ(run->wait_for_exit(0ms), 0u) << "the one that waited ended as when its notice is seen";
    }

    EXPECT_EQ(area_.icons_held(), 1u) << "one icon waits";
    const auto& waiting = *std::find_if(runs.begin(), runs.end(), [](const auto& run) { return run->running(); });
    std::vector<IconCall> its_calls;
    for (const IconCall& call : area_.calls()) {
        DWORD process = 0;
        ::GetWindowThreadProcessId(call.owner, &process);
        if (process == waiting->id()) its_calls.push_back(call);
    }
    EXPECT_EQ(tips(its_calls).back(), L"连续打印：15 项未打印\n单击查看打印记录");
    const IconCall notice = notices(its_calls).back();
    EXPECT_EQ(notice.info_title, L"连续打印：15 项未打印");
    EXPECT_THAT(test_support::utf8(notice.info), HasSubstr("1-1.jpg：")) << "the oldest are named first";

    // A click on the notice opens the record, which holds every run, and the last one ends.
    TestNotificationArea::send_event(adds(its_calls).front(), NIN_BALLOONUSERCLICK);
    ASSERT_EQ(waiting->wait_for_exit(30s), 0u);
    EXPECT_TRUE(record_opened());
    EXPECT_EQ(lines_starting(record_lines(temp_), "start\t").size(), 5u);
    EXPECT_EQ(area_.icons_held(), 0u);
}

TEST_F(GravelinNotificationIcon, StopFromTheMenuDuringAStuckWordCallEndsTheRunAndTheToolWaitsUntilTheNoticeIsSeen) {
    start({L"HANG-OPEN.doc", L"after.doc"}, {"   1  HANG-OPEN.doc", "   1  after.doc"});
    ASSERT_TRUE(
        eventually([&] { return !office_stand_ins::entries_of(log_.entries(), "dialog").empty(); }, kRunTimeout))
        << "Word did not get stuck";
    const IconCall icon = added();
    EXPECT_EQ(tips(area_.calls()).back(), L"连续打印：正在打印 1/2 HANG-OPEN.doc");

    // Explorer made its taskbar again: the icon comes back with its tip.
    ::PostMessageW(icon.owner, ::RegisterWindowMessageW(L"TaskbarCreated"), 0, 0);
    ASSERT_TRUE(eventually([&] { return adds(area_.calls()).size() == 2; }));
    EXPECT_EQ(adds(area_.calls()).back().tip, L"连续打印：正在打印 1/2 HANG-OPEN.doc");

    // "显示打印列表": the window with its list, while the run lasts.
    choose_from_menu(icon, 2);
    ASSERT_TRUE(eventually([&] { return ::IsWindowVisible(icon.owner) != FALSE; })) << "the list was not shown";
    EXPECT_EQ(test_support::list_view_count(test_support::find_control(icon.owner, batch_print::ids::print_list)), 2);

    // "停止打印": the stuck call is given up at once, far within Word's two minutes to open.
    choose_from_menu(icon, 1);
    ASSERT_TRUE(eventually([&] { return !notices(area_.calls()).empty(); }, 60s)) << "the run did not end";
    EXPECT_EQ(notices(area_.calls()).front().info_title, L"连续打印：2 项未打印");
    EXPECT_FALSE(::IsWindowVisible(icon.owner)) << "the list goes with the run";

    // The notice went unseen, and Explorer made its taskbar again: the icon comes back with what
    // waits, and the notice with it.
    TestNotificationArea::send_event(icon, NIN_BALLOONTIMEOUT);
    area_.forget_icons();
    ::PostMessageW(icon.owner, ::RegisterWindowMessageW(L"TaskbarCreated"), 0, 0);
    ASSERT_TRUE(eventually([&] { return adds(area_.calls()).size() == 3; }));
    EXPECT_TRUE(adds(area_.calls()).back().accepted);
    EXPECT_EQ(adds(area_.calls()).back().tip, L"连续打印：2 项未打印\n单击查看打印记录");
    ASSERT_TRUE(eventually([&] { return notices(area_.calls()).size() == 2; })) << "the notice is shown again";
    EXPECT_TRUE(gravelin_->running()) << "the tool waits until the notice is seen";

    // "关闭": the user has seen it.
    choose_from_menu(icon, 2);
    ASSERT_EQ(gravelin_->wait_for_exit(30s), 0u);

    EXPECT_TRUE(office_stand_ins::entries_of(log_.entries(), "call", "Open").empty()) << "after.doc was not reached";
    const auto record = record_fields_after_time(record_lines(temp_));
    ASSERT_FALSE(record.empty());
    EXPECT_EQ(record.back(), "end\tstopped\tprinted 0\tfailed 0\tskipped 0\tstopped 2");
    EXPECT_EQ(area_.calls().back().code, static_cast<DWORD>(NIM_DELETE));
}

// How the user sees, later, a notice that went unseen.
struct Seeing {
    const char* label;
    UINT icon_event;    // sent to the icon; 0: chosen from its menu instead
    int menu_position;  // counted from 1
};

void PrintTo(const Seeing& c, std::ostream* os) { *os << c.label; }

class GravelinUnseenNotice : public GravelinNotificationIcon, public testing::WithParamInterface<Seeing> {};

TEST_P(GravelinUnseenNotice, KeepsTheIconUntilTheUserOpensTheRecordFromIt) {
    const Seeing& c = GetParam();
    start({}, {"   1  missing.jpg"});
    ASSERT_TRUE(eventually([&] { return !notices(area_.calls()).empty(); }, kRunTimeout)) << "no notice";
    const IconCall icon = added();

    // The notice timed out, or was closed, unseen; what comes after it is still handled.
    TestNotificationArea::send_event(icon, NIN_BALLOONTIMEOUT);
    TestNotificationArea::send_event(icon, NIN_BALLOONHIDE);
    if (c.icon_event)
        TestNotificationArea::send_event(icon, c.icon_event);
    else
        choose_from_menu(icon, c.menu_position);

    ASSERT_EQ(gravelin_->wait_for_exit(30s), 0u);
    EXPECT_TRUE(record_opened()) << "the run record was not opened";
    EXPECT_EQ(area_.calls().back().code, static_cast<DWORD>(NIM_DELETE)) << "the icon goes at the end";
}

INSTANTIATE_TEST_SUITE_P(Ways, GravelinUnseenNotice,
                         testing::Values(Seeing{"ClickOnTheIcon", NIN_SELECT, 0},
                                         Seeing{"IconChosenFromTheKeyboard", NIN_KEYSELECT, 0},
                                         Seeing{"MenuOpenTheRecord", 0, 1}),
                         [](const testing::TestParamInfo<Seeing>& param_info) { return param_info.param.label; });

TEST_F(GravelinNotificationIcon, RunInWhichEverythingPrintsShowsNoNoticeAndRemovesTheIcon) {
    test_printer::TestPrinter printer;
    start({L"a.doc", L"pic.jpg"}, {"   1  a.doc", "   1  pic.jpg"});
    ASSERT_EQ(gravelin_->wait_for_exit(kRunTimeout), 0u);

    const auto calls = area_.calls();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.front().code, static_cast<DWORD>(NIM_ADD));
    EXPECT_THAT(notices(calls), testing::IsEmpty());
    EXPECT_EQ(tips(calls).back(), L"连续打印：完成：已打印 2，失败 0，跳过 0");
    EXPECT_EQ(calls.back().code, static_cast<DWORD>(NIM_DELETE));
}

TEST(GravelinWithoutNotificationArea, RunAndRecordAreUnchanged) {
    TestNotificationArea refusing(TestNotificationArea::Answer::Refuse);
    ASSERT_TRUE(refusing.found_first());
    test_printer::TestPrinter printer;
    const size_t jobs_before = printer.jobs().size();
    DocumentFolder docs({L"pic.jpg"});
    ScratchFolder temp;
    write_page_handoff(temp, docs.path(), "1", {"   1  pic.jpg", "   1  missing.jpg"});

    ChildProcess gravelin(gravelin_program(), temporary_folder_environment(temp));
    ASSERT_EQ(gravelin.wait_for_exit(kRunTimeout), 0u);

    EXPECT_EQ(printer.jobs().size(), jobs_before + 1);
    const auto calls = refusing.calls();
    ASSERT_EQ(calls.size(), 1u) << "nothing more is asked of an area that refused the icon";
    EXPECT_EQ(calls.front().code, static_cast<DWORD>(NIM_ADD));
    const auto record = record_fields_after_time(record_lines(temp));
    ASSERT_EQ(record.size(), 4u);
    EXPECT_EQ(record[0], start_line("automatic", 2));
    EXPECT_THAT(record[1], testing::MatchesRegex("entry\t1/2\tcopies 1\t.*pic\\.jpg\t已打印"));
    EXPECT_THAT(record[2], testing::MatchesRegex("entry\t2/2\tcopies 1\t.*missing\\.jpg\t失败：文件不存在"));
    EXPECT_EQ(record[3], "end\tcompleted\tprinted 1\tfailed 1\tskipped 0\tstopped 0");
}

// A click on the one icon in Wine's own area. Wine's display driver shows each icon as a window of
// its own, in a tray window of its own where the display has no tray, and tells the icon's owner
// of the mouse messages it gets.
bool click_the_icon() {
    // Wine finds any window for a class that nobody registered: each find is checked.
    const auto find = [](HWND parent, const std::wstring& type) {
        HWND found = ::FindWindowExW(parent, nullptr, type.c_str(), nullptr);
        return found && window_class(found) == type ? found : nullptr;
    };
    const std::wstring icon_class = L"__winex11_tray_icon";
    HWND tray = find(nullptr, L"__winex11_standalone_tray");
    HWND icon = tray ? find(tray, icon_class) : nullptr;
    if (!icon) icon = find(nullptr, icon_class);
    if (!icon) return false;
    RECT client{};
    ::GetClientRect(icon, &client);
    const LPARAM at = MAKELPARAM(client.right / 2, client.bottom / 2);
    ::PostMessageW(icon, WM_LBUTTONDOWN, MK_LBUTTON, at);
    ::PostMessageW(icon, WM_LBUTTONUP, 0, at);
    return true;
}

TEST(GravelinWithWinesNotificationArea, TheIconIsAcceptedTheNoticeAppearsAndTheIconWaitsAfterIt) {
    ASSERT_NE(::FindWindowExW(nullptr, nullptr, L"Shell_TrayWnd", nullptr), nullptr) << "Wine made no area";
    DocumentFolder docs({});
    ScratchFolder temp;
    write_page_handoff(temp, docs.path(), "1", {"   1  missing.jpg"});

    ChildProcess gravelin(gravelin_program(), temporary_folder_environment(temp));
    HWND notice = nullptr;
    ASSERT_TRUE(eventually([&] { return (notice = notice_window()) != nullptr; }, kRunTimeout)) << "no notice appeared";
    EXPECT_TRUE(gravelin.running()) << "the tool waits for the notice";
    // Wine's area takes the notice away after its time; nobody saw it.
    ASSERT_TRUE(eventually([&] { return !::IsWindow(notice) || !::IsWindowVisible(notice); }, 60s));
    EXPECT_TRUE(gravelin.running()) << "the icon waits after the notice";

    ASSERT_TRUE(click_the_icon()) << "Wine's area shows no icon";
    ASSERT_EQ(gravelin.wait_for_exit(30s), 0u) << "a click on the icon ends the wait";
    EXPECT_TRUE(record_opened()) << "and opens the record";
}

// The default printer in the progress area before a run, following a change of it. Windows
// tells every window of such a change; the test changes the setting as older programs did and
// tells the windows itself.
class DefaultPrinterSetting {
public:
    DefaultPrinterSetting() { ::GetProfileStringW(L"windows", L"device", L"", saved_, 512); }
    ~DefaultPrinterSetting() { set(saved_); }
    void set(const wchar_t* device) {
        ::WriteProfileStringW(L"windows", L"device", device);
        ::SendMessageTimeoutW(HWND_BROADCAST, WM_SETTINGCHANGE, 0, reinterpret_cast<LPARAM>(L"windows"),
                              SMTO_ABORTIFHUNG, 5000, nullptr);
    }
    const wchar_t* saved() const { return saved_; }

private:
    wchar_t saved_[512] = {};
};

TEST(GravelinDefaultPrinter, IsNamedBeforeARunAndFollowsAChange) {
    const std::wstring printer = default_printer_name();
    ASSERT_FALSE(printer.empty()) << "the test printer is the default printer";
    DefaultPrinterSetting setting;
    ScratchFolder temp;
    write_page_handoff(temp, L"C:\\", "0", {"   1  a.doc"});
    Gravelin app(temp);
    HWND progress = app.control(batch_print::ids::progress_text);
    EXPECT_TRUE(eventually([&] { return test_support::window_text(progress) == L"打印机：" + printer; }))
        << test_support::utf8(test_support::window_text(progress));
    EXPECT_TRUE(::IsWindowVisible(progress));

    setting.set(nullptr);
    EXPECT_TRUE(eventually([&] { return test_support::window_text(progress) == L"没有默认打印机"; }))
        << test_support::utf8(test_support::window_text(progress));
    setting.set(setting.saved());
    EXPECT_TRUE(eventually([&] { return test_support::window_text(progress) == L"打印机：" + printer; }));
}

}  // namespace
