// Gravelin.exe loading the hand-off files from its temporary folder at its first activation.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <ostream>
#include <optional>
#include <string>
#include <vector>

#include "batch_print/outside_names.h"
#include "gravelin_test_support.h"
#include "print_run_fixtures.h"
#include "remote_list_view.h"
#include "scratch_folder.h"

namespace {

using namespace gravelin_test;
using test_support::ScratchFolder;
namespace ids = batch_print::ids;

// The plain pair comes first, then the page pair with SP in its names. Each pair is a settings
// file and a list file.
const std::vector<std::wstring> kHandoffFiles = {L"GravelinPara.Dat", L"GravelinData.Dat", L"GravelinParaSP.Dat",
                                                 L"GravelinDataSP.Dat"};

// Plain settings are folder, left, top, width and height, one per line. Here the right edge is 100
// + 700 = 800 and the bottom edge 80 + 520 = 600.
const std::string kPlainSettings = utf8_with_mark({L"D:\\文档\\", L"100", L"80", L"700", L"520"});
const std::vector<std::wstring> kChineseList = {L"   1  年度报告.docx", L"   2  财务\\报表.xlsx",
                                                L"   1  合同扫描.jpg"};
const std::string kPageList = crlf({"   2  a.doc", "   1  b.jpg"});

std::string page_settings(const std::string& flag) {
    return crlf({"E:\\docs\\", flag, "40", "30", "800", "600", "148", "210"});
}

struct HandoffCase {
    const char* name;
    std::map<std::wstring, std::string> files;
    std::vector<std::wstring> entries;
    std::wstring document_folder;
    RECT window;  // all zero: the design size, centred
    int tag;
    // Hand-off files expected to exist after loading; those not named here must be absent.
    std::vector<std::wstring> files_left;
};

void PrintTo(const HandoffCase& c, std::ostream* os) { *os << c.name; }

class GravelinHandoff : public testing::TestWithParam<HandoffCase> {};

TEST_P(GravelinHandoff, LoadsAtFirstActivation) {
    const auto& c = GetParam();
    // Declared before the program object, so it is destroyed after it and the folder outlasts the
    // program using it.
    ScratchFolder temp;
    // The files have to be in place before the program starts, because they are read at its first
    // activation.
    for (const auto& [name, bytes] : c.files) test_support::write_file(temp.file(name), bytes);

    Gravelin app(temp);
    // An empty list would meet the condition at once and prove nothing, so only cases with entries
    // wait for the count.
    if (!c.entries.empty()) {
        ASSERT_TRUE(eventually([&] { return test_support::list_view_count(app.list()) == int(c.entries.size()); }));
    }
    app.settle();

    EXPECT_EQ(test_support::list_view_texts(app.list()), c.entries);
    // Loaded entries all arrive checked, blank ones included.
    EXPECT_EQ(test_support::list_view_checks(app.list()), std::vector<bool>(c.entries.size(), true));
    EXPECT_EQ(test_support::window_text(app.control(ids::document_folder_edit)), c.document_folder);
    // The tag stays 0 in all these cases, even for the flag "1 ": with its trailing blank it does
    // not count as "1".
    EXPECT_EQ(::GetWindowLongPtrW(app.control(ids::print_button), GWLP_USERDATA), c.tag);

    RECT rect{};
    ::GetWindowRect(app.main(), &rect);
    // A zero right edge marks a case without a window of its own, since the cases that hand over a
    // position have a positive one.
    if (c.window.right != 0) {
        EXPECT_EQ(rect.left, c.window.left);
        EXPECT_EQ(rect.top, c.window.top);
        EXPECT_EQ(rect.right, c.window.right);
        EXPECT_EQ(rect.bottom, c.window.bottom);
    } else {
        RECT client{};
        ::GetClientRect(app.main(), &client);
        // A client rectangle starts at 0, 0, so right and bottom are the width and height of the
        // design size.
        EXPECT_EQ(client.right, 643);
        EXPECT_EQ(client.bottom, 467);
        // Halving whole numbers can lose half a pixel on either side, hence the tolerance of 1.
        EXPECT_NEAR((rect.left + rect.right) / 2, ::GetSystemMetrics(SM_CXSCREEN) / 2, 1);
        EXPECT_NEAR((rect.top + rect.bottom) / 2, ::GetSystemMetrics(SM_CYSCREEN) / 2, 1);
    }

    for (const auto& name : kHandoffFiles) {
        // All four names are checked in each case, so a file that was never written must not
        // appear either.
        const bool should_stay = std::find(c.files_left.begin(), c.files_left.end(), name) != c.files_left.end();
        EXPECT_EQ(test_support::exists(temp.file(name)), should_stay) << test_support::utf8(name);
    }
}

// A plain pair is deleted once loaded, while a page pair stays. When both exist, the plain pair is
// loaded and the page pair is left alone. Without a settings file nothing is loaded, and a list
// file lying there is kept. The GBK case shows that a list without a mark is still read correctly
// and that its blank line becomes an entry.
INSTANTIATE_TEST_SUITE_P(
    Cases, GravelinHandoff,
    testing::Values(HandoffCase{"plain_pair_in_utf8_with_mark",
                                {{L"GravelinPara.Dat", kPlainSettings},
                                 {L"GravelinData.Dat", utf8_with_mark(kChineseList)}},
                                kChineseList,
                                L"D:\\文档\\",
                                {100, 80, 800, 600},
                                0,
                                {}},
                    HandoffCase{"plain_list_in_gbk_without_mark_and_a_blank_line",
                                {{L"GravelinPara.Dat", crlf({"D:\\", "10", "20", "600", "400"})},
                                 {L"GravelinData.Dat", gbk({L"   1  年度报告.docx", L"", L"   3  照片.jpeg"})}},
                                {L"   1  年度报告.docx", L"", L"   3  照片.jpeg"},
                                L"D:\\",
                                {10, 20, 610, 420},
                                0,
                                {}},
                    HandoffCase{"page_pair_flag_zero",
                                {{L"GravelinParaSP.Dat", page_settings("0")}, {L"GravelinDataSP.Dat", kPageList}},
                                {L"   2  a.doc", L"   1  b.jpg"},
                                L"E:\\docs\\",
                                {40, 30, 840, 630},
                                0,
                                {L"GravelinParaSP.Dat", L"GravelinDataSP.Dat"}},
                    HandoffCase{"page_pair_flag_one_and_a_blank",
                                {{L"GravelinParaSP.Dat", page_settings("1 ")}, {L"GravelinDataSP.Dat", kPageList}},
                                {L"   2  a.doc", L"   1  b.jpg"},
                                L"E:\\docs\\",
                                {40, 30, 840, 630},
                                0,
                                {L"GravelinParaSP.Dat", L"GravelinDataSP.Dat"}},
                    HandoffCase{"both_pairs_plain_wins",
                                {{L"GravelinPara.Dat", kPlainSettings},
                                 {L"GravelinData.Dat", utf8_with_mark(kChineseList)},
                                 {L"GravelinParaSP.Dat", page_settings("1")},
                                 {L"GravelinDataSP.Dat", kPageList}},
                                kChineseList,
                                L"D:\\文档\\",
                                {100, 80, 800, 600},
                                0,
                                {L"GravelinParaSP.Dat", L"GravelinDataSP.Dat"}},
                    HandoffCase{"no_files", {}, {}, L"", {}, 0, {}},
                    HandoffCase{"list_without_settings",
                                {{L"GravelinData.Dat", kPageList}, {L"GravelinDataSP.Dat", kPageList}},
                                {},
                                L"",
                                {},
                                0,
                                {L"GravelinData.Dat", L"GravelinDataSP.Dat"}}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

struct FailureCase {
    const char* name;
    std::map<std::wstring, std::string> files;
    std::wstring error_part;  // the report contains it
    std::wstring document_folder;
    // Empty when the error comes before the position is applied; the corner is then not compared.
    std::optional<POINT> corner;  // applied before the error
};

void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

class GravelinHandoffFailure : public testing::TestWithParam<FailureCase> {};

// The error is reported, what was applied stays, the list stays empty and no file is deleted.
TEST_P(GravelinHandoffFailure, ReportsTheErrorAndKeepsWhatWasApplied) {
    const auto& c = GetParam();
    ScratchFolder temp;
    for (const auto& [name, bytes] : c.files) test_support::write_file(temp.file(name), bytes);

    Gravelin app(temp);
    // The error box has to be answered first; the window is examined after that.
    const std::wstring report = app.answer_message_box();
    EXPECT_NE(report.find(c.error_part), std::wstring::npos) << test_support::utf8(report);
    app.settle();

    EXPECT_EQ(test_support::list_view_count(app.list()), 0);
    EXPECT_EQ(test_support::window_text(app.control(ids::document_folder_edit)), c.document_folder);
    RECT rect{};
    ::GetWindowRect(app.main(), &rect);
    // Only the top left corner is compared, because the error strikes before the size is set.
    if (c.corner) {
        EXPECT_EQ(rect.left, c.corner->x);
        EXPECT_EQ(rect.top, c.corner->y);
    }
    RECT client{};
    ::GetClientRect(app.main(), &client);
    // 643 is the design width, so neither the width nor the height from the settings took effect.
    EXPECT_EQ(client.right, 643) << "the size was not applied";
    for (const auto& [name, bytes] : c.files) EXPECT_TRUE(test_support::exists(temp.file(name)));
    // A failed load must not arm the automatic run, even where the settings carry the flag "1".
    EXPECT_EQ(::GetWindowLongPtrW(app.control(ids::print_button), GWLP_USERDATA), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GravelinHandoffFailure,
    testing::Values(
        FailureCase{
            "width_not_a_number",
            {{L"GravelinPara.Dat", crlf({"D:\\", "100", "50", "abc", "500"})}, {L"GravelinData.Dat", kPageList}},
            L"'abc' 不是有效的整数值",
            L"D:\\",
            POINT{100, 50}},
        FailureCase{"list_file_missing", {{L"GravelinPara.Dat", kPlainSettings}}, L"GravelinData.Dat", L"", {}},
        FailureCase{"page_settings_too_short",
                    {{L"GravelinParaSP.Dat", crlf({"E:\\", "1", "40", "30"})}, {L"GravelinDataSP.Dat", kPageList}},
                    L"GravelinParaSP.Dat 没有第 5 行",
                    L"E:\\",
                    POINT{40, 30}}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

// Flag "1" arms the automatic run: the tool prints the list without asking (here a picture that
// is not there, whose message is answered) and closes; the page pair stays.
TEST(GravelinHandoff, PagePairWithFlagOneRunsAutomaticallyAndKeepsThePair) {
    ScratchFolder temp;
    test_support::write_file(temp.file(L"GravelinParaSP.Dat"), page_settings("1"));
    test_support::write_file(temp.file(L"GravelinDataSP.Dat"), crlf({"   1  b.jpg"}));
    // Started as a bare process, since the automatic run keeps its main window hidden and there is
    // no window to work with.
    test_support::ChildProcess gravelin(gravelin_program(), temporary_folder_environment(temp));

    // The run ends without a confirmation and, unattended, without a box for the picture's
    // failure: the record keeps it.
    ASSERT_TRUE(eventually(
        [&] {
            // The record may not exist yet, so emptiness is tested before the last line is looked
            // at. An "end" field in that line means the run is over.
            const auto record = record_lines(temp);
            return !record.empty() && record.back().find("\tend\t") != std::string::npos;
        },
        60s));
    // With no waiting time this looks just once, which is enough because the run has already
    // ended.
    EXPECT_EQ(gravelin.wait_for_message_box(0ms), nullptr);
    for (HWND window : test_support::top_level_windows(gravelin.id()))
        EXPECT_NE(window_class(window), L"TfrmMain") << "the main window is hidden";
    const auto record = record_fields_after_time(record_lines(temp));
    // One line for the start, one for the single entry and one for the end.
    ASSERT_EQ(record.size(), 3u);
    EXPECT_EQ(record[0], "start\tautomatic\tentries 1\tno default printer");
    // The reason recorded is that there is no default printer, so this test expects to run without
    // one.
    EXPECT_NE(record[1].find("b.jpg\t失败：没有默认打印机"), std::string::npos) << record[1];

    // The picture was not printed: the tool waits, hidden, until its notice is seen.
    const auto ended = end_after_the_notice(gravelin, temp, 30s);
    EXPECT_TRUE(ended.waited) << "the tool waits for its notice";
    // Comparing with a filled optional also fails when the program has not ended and there is no
    // exit code.
    EXPECT_EQ(ended.exit_code, std::optional<DWORD>(0)) << "the tool closes when asked";
    EXPECT_TRUE(test_support::exists(temp.file(L"GravelinParaSP.Dat")));
    EXPECT_TRUE(test_support::exists(temp.file(L"GravelinDataSP.Dat")));
}

// A position handed over from a display that is gone comes onto the nearest work area, at its size.
TEST(GravelinHandoff, PositionOnNoMonitorMovesOntoTheNearestWorkArea) {
    // Width and height are ordinary values, so only the position needs correcting.
    ScratchFolder temp;
    test_support::write_file(temp.file(L"GravelinPara.Dat"), crlf({"D:\\", "100000", "100000", "700", "500"}));
    test_support::write_file(temp.file(L"GravelinData.Dat"), crlf({"   1  a.doc"}));
    Gravelin app(temp);
    // The entry shows that the files were read, so the window is not measured before the load has
    // begun.
    ASSERT_TRUE(eventually([&] { return test_support::list_view_count(app.list()) == 1; }));

    // This call gives the work area of the primary display, without the taskbar.
    RECT work{};
    ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    RECT rect{};
    ::GetWindowRect(app.main(), &rect);
    EXPECT_EQ(rect.right - rect.left, 700);
    EXPECT_EQ(rect.bottom - rect.top, 500);
    // The window ends up in the bottom right corner. For a work area of 1920 x 1040 starting at 0,
    // 0 its left edge would be 1920 - 700 = 1220 and its top edge 1040 - 500 = 540.
    EXPECT_EQ(rect.right, work.right) << "moved left just far enough";
    EXPECT_EQ(rect.bottom, work.bottom);
}

TEST(GravelinHandoff, SecondActivationLoadsNothing) {
    ScratchFolder temp;
    Gravelin app(temp);
    // Uses up the first activation while the folder is still empty, so files written afterwards
    // can only be picked up by a later one.
    app.settle();

    test_support::write_file(temp.file(L"GravelinPara.Dat"), kPlainSettings);
    test_support::write_file(temp.file(L"GravelinData.Dat"), utf8_with_mark(kChineseList));
    app.settle();  // the dialog's end activates the main window again
    // Makes sure the main window really became active again; otherwise an empty list would prove
    // nothing.
    EXPECT_EQ(::GetForegroundWindow(), app.main());
    app.settle();

    EXPECT_EQ(test_support::list_view_count(app.list()), 0);
    EXPECT_EQ(test_support::window_text(app.control(ids::document_folder_edit)), L"");
    // Loading a plain pair deletes it, so the files still being there is a second sign that they
    // were not loaded.
    EXPECT_TRUE(test_support::exists(temp.file(L"GravelinPara.Dat")));
    EXPECT_TRUE(test_support::exists(temp.file(L"GravelinData.Dat")));
}

}  // namespace
