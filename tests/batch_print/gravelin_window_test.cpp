// Gravelin.exe's main window and copies dialog, driven from outside as a user would.
#include <windows.h>

#include <commctrl.h>
#include <winspool.h>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "batch_print/outside_names.h"
#include "gravelin_test_support.h"
#include "remote_list_view.h"
#include "scratch_folder.h"

namespace {

using namespace gravelin_test;
using test_support::ScratchFolder;
namespace ids = batch_print::ids;

// The two points mapped are the rectangle's top-left and bottom-right corners, turned from screen
// coordinates into the main window's client area. The result can then be compared with design
// positions wherever the window stands on screen.
RECT rect_in_client(HWND main, HWND control) {
    RECT rect{};
    ::GetWindowRect(control, &rect);
    ::MapWindowPoints(HWND_DESKTOP, main, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

// The design rectangle's right and bottom members hold a width and a height, so they must be
// compared with differences, not edges. An empty caption is checked as empty; a null one skips the
// check.
struct ControlCase {
    int id;
    const wchar_t* caption;  // nullptr: not checked
    RECT design;             // left, top, width, height in the main window's client area
};

TEST(GravelinMainWindow, ShowsEveryControlAtItsDesignPlaceAndCaption) {
    ScratchFolder temp;
    Gravelin app(temp);
    wchar_t class_name[64] = {};
    ::GetClassNameW(app.main(), class_name, 64);
    EXPECT_STREQ(class_name, L"TfrmMain");
    EXPECT_EQ(test_support::window_text(app.main()), L"连续打印");

    // The areas stack without gaps: the title panel covers 0 to 49, the folder panel 49 to 93 (49
    // + 44), and the list starts at 93.
    const ControlCase controls[] = {
        {ids::title_panel, nullptr, {0, 0, 643, 49}},
        {ids::close_label, L" < ", {16, 2, 43, 39}},
        {ids::title_label, L"Quillora在线-文书批量打印", {72, 15, 213, 17}},
        {ids::print_button, L"连续打印", {547, 9, 81, 33}},
        {ids::folder_panel, nullptr, {0, 49, 643, 44}},
        {ids::document_folder_edit, L"", {72, 59, 469, 23}},
        {ids::selection_menu_button, L"选择操作", {547, 56, 81, 33}},
        {ids::print_list, nullptr, {0, 93, 643, 374}},
    };
    for (const auto& c : controls) {
        HWND control = app.control(c.id);
        // A missing control ends the test here, before its null handle is used for measuring.
        ASSERT_NE(control, nullptr) << c.id;
        const RECT rect = rect_in_client(app.main(), control);
        EXPECT_EQ(rect.left, c.design.left) << c.id;
        EXPECT_EQ(rect.top, c.design.top) << c.id;
        EXPECT_EQ(rect.right - rect.left, c.design.right) << c.id;
        EXPECT_EQ(rect.bottom - rect.top, c.design.bottom) << c.id;
        if (c.caption) {
            EXPECT_EQ(test_support::window_text(control), c.caption) << c.id;
        }
    }
    const RECT label2 = rect_in_client(app.main(), app.control(ids::folder_label));
    EXPECT_EQ(label2.left, 8);
    // The label sits 15 below the top of the folder panel, which itself starts at 49, so the
    // expected value is 64.
    EXPECT_EQ(label2.top, 49 + 15);
    EXPECT_EQ(test_support::window_text(app.control(ids::folder_label)), L"文档源目录");
}

TEST(GravelinMainWindow, ProgressAreaSaysWhenNoDefaultPrinterIsSet) {
    wchar_t printer[256];
    DWORD size = 256;
    // A precondition of the machine, not of the program: with a default printer set, the text
    // expected below would not apply.
    ASSERT_FALSE(::GetDefaultPrinterW(printer, &size)) << "this prefix has no printer";
    ScratchFolder temp;
    Gravelin app(temp);
    HWND progress = app.control(ids::progress_text);
    EXPECT_EQ(test_support::window_text(progress), L"没有默认打印机");
    EXPECT_TRUE(::IsWindowVisible(progress));
    EXPECT_FALSE(::IsWindowVisible(app.control(ids::progress_bar))) << "no run, no progress bar";
}

TEST(GravelinMainWindow, RightAnchoredControlsFollowTheHandedOverSize) {
    ScratchFolder temp;
    // Both files must be in place before the program starts. The handed-over 900 by 600 is larger
    // than the design width of 643, which makes anchoring visible.
    test_support::write_file(temp.file(L"GravelinPara.Dat"), crlf({"D:\\", "10", "10", "900", "600"}));
    test_support::write_file(temp.file(L"GravelinData.Dat"), crlf({"   1  a.doc"}));
    Gravelin app(temp);
    // Waiting for the one entry to load keeps the measurements from being taken while the program
    // is still starting.
    ASSERT_TRUE(eventually([&] { return test_support::list_view_count(app.list()) == 1; }));

    RECT client{};
    ::GetClientRect(app.main(), &client);
    // At exactly the design width, controls that never moved would pass the checks below, so the
    // window has to be wider.
    ASSERT_GT(client.right, 643);
    const RECT print = rect_in_client(app.main(), app.control(ids::print_button));
    const RECT button3 = rect_in_client(app.main(), app.control(ids::selection_menu_button));
    const RECT edit = rect_in_client(app.main(), app.control(ids::document_folder_edit));
    const RECT list = rect_in_client(app.main(), app.list());
    // The distances to the right edge come from the design: 643 - 547 - 81 = 15 for the button.
    // The width stays 81, so the button moves and does not stretch.
    EXPECT_EQ(client.right - print.right, 15);
    EXPECT_EQ(print.right - print.left, 81);
    EXPECT_EQ(client.right - button3.right, 15);
    EXPECT_EQ(edit.left, 72);
    // The folder field keeps its left edge and a right gap of 102, so it stretches. In a client
    // area 884 wide, it would end at 782.
    EXPECT_EQ(client.right - edit.right, 643 - 72 - 469);
    EXPECT_EQ(list.right, client.right);
    EXPECT_EQ(list.bottom, client.bottom);
}

// The entries' column is as wide as the list's rows: no horizontal scroll bar, whether the
// vertical one came with a long list or the window was resized afterwards.
TEST(GravelinMainWindow, EntryColumnFillsTheListAtEveryWidth) {
    ScratchFolder temp;
    test_support::write_file(temp.file(L"GravelinPara.Dat"), crlf({"D:\\", "10", "10", "700", "500"}));
    std::vector<std::string> entries;
    // So many entries overflow the list's height, which brings up the vertical scroll bar that the
    // check below requires.
    for (int i = 0; i < 300; ++i) entries.push_back("   1  entry-" + std::to_string(i) + ".doc");
    test_support::write_file(temp.file(L"GravelinData.Dat"), crlf(entries));
    Gravelin app(temp);
    ASSERT_TRUE(eventually([&] { return test_support::list_view_count(app.list()) == 300; }));

    // The client width leaves out the vertical scroll bar, so it is the width of a row. Everything
    // is read afresh on each call, which lets eventually repeat the check until the layout has
    // caught up.
    const auto fills = [&] {
        RECT client{};
        ::GetClientRect(app.list(), &client);
        const LONG style = ::GetWindowLongW(app.list(), GWL_STYLE);
        return (style & WS_VSCROLL) && !(style & WS_HSCROLL) &&
               ::SendMessageW(app.list(), LVM_GETCOLUMNWIDTH, 0, 0) == client.right;
    };
    EXPECT_TRUE(eventually(fills)) << "after loading";
    const auto list_width = [&] {
        RECT client{};
        ::GetClientRect(app.list(), &client);
        return client.right;
    };
    // Starting from 700, the first size makes the window narrower and the second makes it wider,
    // so the column has to shrink as well as grow.
    for (const int width : {500, 900}) {
        // The list fitted its column before: the new size must first reach the list.
        const LONG width_before = list_width();
        ::SetWindowPos(app.main(), nullptr, 0, 0, width, 500, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        ASSERT_TRUE(eventually([&] { return list_width() != width_before; })) << "at width " << width;
        EXPECT_TRUE(eventually(fills)) << "at width " << width;
    }
}

// A list of three entries whose middle one was unchecked with the space bar.
class GravelinWithList : public testing::Test {
protected:
    // The hand-off files are written before the program starts, and the list must hold three rows
    // before one can be focused. Index 1 is b.xls; the space key acts on the focused row. A fatal
    // failure here makes the test body be skipped.
    void SetUp() override {
        test_support::write_file(temp.file(L"GravelinPara.Dat"), crlf({"D:\\", "100", "50", "700", "500"}));
        test_support::write_file(temp.file(L"GravelinData.Dat"), crlf({"   3  a.doc", "   3  b.xls", "   3  c.jpg"}));
        app = std::make_unique<Gravelin>(temp);
        ASSERT_TRUE(eventually([&] { return test_support::list_view_count(app->list()) == 3; }));
        test_support::list_view_focus(app->list(), 1);
        ::PostMessageW(app->list(), WM_KEYDOWN, VK_SPACE, 0);
        ASSERT_TRUE(eventually([&] { return checks() == std::vector<bool>{true, false, true}; }));
    }

    std::vector<std::wstring> texts() const { return test_support::list_view_texts(app->list()); }
    std::vector<bool> checks() const { return test_support::list_view_checks(app->list()); }
    // The settle call returns after the posted command has been handled, so tests can compare the
    // list at once without polling.
    void command(int id) {
        ::PostMessageW(app->main(), WM_COMMAND, id, 0);
        app->settle();
    }

    // Members are destroyed in reverse order, so the program object goes before the folder it
    // works in. Keep temp declared first.
    ScratchFolder temp;
    std::unique_ptr<Gravelin> app;
};

// The fixture left the focus on the middle entry, so a second space checks it again.
TEST_F(GravelinWithList, SpaceBarTogglesTheFocusedEntryBack) {
    ::PostMessageW(app->list(), WM_KEYDOWN, VK_SPACE, 0);
    EXPECT_TRUE(eventually([&] { return checks() == std::vector<bool>{true, true, true}; }));
}

// The mixed start tells inverting apart from selecting all or none: true, false, true becomes
// false, true, false. Inverting again after select-none must give all true.
TEST_F(GravelinWithList, MenuCommandsSelectAllNoneAndInvert) {
    command(ids::invert_selection_command);
    EXPECT_EQ(checks(), (std::vector<bool>{false, true, false}));
    command(ids::select_all_command);
    EXPECT_EQ(checks(), (std::vector<bool>{true, true, true}));
    command(ids::select_none_command);
    EXPECT_EQ(checks(), (std::vector<bool>{false, false, false}));
    command(ids::invert_selection_command);
    EXPECT_EQ(checks(), (std::vector<bool>{true, true, true}));
    // The selection commands must leave the texts, including the copies fields, as they were
    // loaded.
    EXPECT_EQ(texts(), (std::vector<std::wstring>{L"   3  a.doc", L"   3  b.xls", L"   3  c.jpg"}));
}

enum class Finish { Enter, Confirm, Escape, CloseBox };

// A field of nullopt leaves the dialog's initial "1" in place, while an empty string clears it.
// When message is set, the dialog is left by Escape afterwards, so copies has to be empty.
struct DialogCase {
    const char* name;
    std::optional<std::wstring> field;  // put in as pasted text
    std::wstring typed;                 // then typed, character by character
    Finish finish;
    std::wstring message;  // the box shown, after which the dialog stays open
    std::wstring copies;   // the checked entries' new copies field; empty: unchanged
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// DialogCase. It prints the case's name instead of the raw bytes of the struct.
void PrintTo(const DialogCase& c, std::ostream* os) { *os << c.name; }

// Each case runs on a fresh fixture, with its own folder and program, so copies set by one case do
// not reach the next.
class GravelinCopiesDialog : public GravelinWithList, public testing::WithParamInterface<DialogCase> {};

TEST_P(GravelinCopiesDialog, ResetsTheCopiesOfTheCheckedEntries) {
    const auto& c = GetParam();
    HWND dialog = app->open_copies_dialog();
    HWND edit = test_support::find_control(dialog, ids::copies_edit);
    EXPECT_EQ(test_support::window_text(dialog), L"输入新的打印份数");
    EXPECT_EQ(test_support::window_text(test_support::find_control(dialog, ids::copies_prompt_label)),
              L"输入新的打印份数");
    EXPECT_EQ(test_support::window_text(edit), L"1");
    // The main window is disabled while the dialog is open, which shows the dialog to be modal;
    // the end of the test checks that it is enabled again.
    EXPECT_FALSE(::IsWindowEnabled(app->main()));

    // WM_SETTEXT is sent, so the field is filled before anything else happens. It replaces the
    // whole text without going through WM_CHAR, which is how "abc" can get into a field that drops
    // typed letters.
    if (c.field) ::SendMessageW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(c.field->c_str()));
    // The characters are posted to the same queue as the finishing key, so they are handled before
    // it. From "x2a5" the letters are dropped, 25 remains, and the copies field becomes "  25".
    for (wchar_t ch : c.typed) ::PostMessageW(edit, WM_CHAR, ch, 0);
    switch (c.finish) {
        case Finish::Enter: ::PostMessageW(edit, WM_KEYDOWN, VK_RETURN, 0); break;
        case Finish::Confirm:
            ::PostMessageW(test_support::find_control(dialog, ids::confirm_button), BM_CLICK, 0, 0);
            break;
        case Finish::Escape: ::PostMessageW(edit, WM_KEYDOWN, VK_ESCAPE, 0); break;
        case Finish::CloseBox: ::PostMessageW(dialog, WM_SYSCOMMAND, SC_CLOSE, 0); break;
    }
    // A refused value brings up a box that must be answered before the dialog can take input
    // again. The dialog is then left with Escape, so the entries keep their copies.
    if (!c.message.empty()) {
        EXPECT_EQ(app->answer_message_box(), c.message);
        EXPECT_TRUE(::IsWindowVisible(dialog)) << "the dialog stays open";
        ::PostMessageW(edit, WM_KEYDOWN, VK_ESCAPE, 0);
    }
    ASSERT_TRUE(eventually([&] { return !::IsWindow(dialog) || !::IsWindowVisible(dialog); }));
    // Settling lets late messages be handled first. The zero timeout after it then asks whether a
    // box is up at that moment, without waiting for one.
    app->settle();
    EXPECT_EQ(app->process().wait_for_message_box(0ms), nullptr);

    // The copies field is right-aligned to four characters: "   1", "  25", "9999". The unchecked
    // b.xls keeps its 3 in every case, and the check marks must survive the reset.
    const std::wstring copies = c.copies.empty() ? L"   3" : c.copies;
    EXPECT_EQ(texts(), (std::vector<std::wstring>{copies + L"  a.doc", L"   3  b.xls", copies + L"  c.jpg"}));
    EXPECT_EQ(checks(), (std::vector<bool>{true, false, true}));
    EXPECT_TRUE(::IsWindowEnabled(app->main()));
}

// The values probe both ends of the range: 0 and 9999 are accepted, -5 and 10000 are refused with
// different messages. An emptied field counts as 1 on Enter but changes nothing on Escape. The
// names become part of the test names, so they must be unique and made of letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, GravelinCopiesDialog,
    testing::Values(
        DialogCase{"given_one_confirmed", std::nullopt, L"", Finish::Confirm, L"", L"   1"},
        DialogCase{"emptied_field_and_enter_give_one", L"", L"", Finish::Enter, L"", L"   1"},
        DialogCase{"zero_is_accepted", L"0", L"", Finish::Confirm, L"", L"   0"},
        DialogCase{"most_copies", L"9999", L"", Finish::Enter, L"", L"9999"},
        DialogCase{"typed_letters_are_discarded", L"", L"x2a5", Finish::Enter, L"", L"  25"},
        DialogCase{"over_9999_is_refused", L"10000", L"", Finish::Confirm, L"最大打印份数不能超过9999份", L""},
        DialogCase{"negative_is_refused", L"-5", L"", Finish::Enter, L"请输入正确的打印份数！", L""},
        DialogCase{"pasted_text_is_a_conversion_error", L"abc", L"", Finish::Confirm, L"'abc' 不是有效的整数值", L""},
        DialogCase{"escape_with_an_empty_field", L"", L"", Finish::Escape, L"", L""},
        DialogCase{"cancel_button", L"7", L"", Finish::Escape, L"", L""},
        DialogCase{"close_box", L"7", L"", Finish::CloseBox, L"", L""}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(GravelinMainWindow, SelectionMenuButtonOpensTheMenuBelowThePanelsAtTheButtonsLeft) {
    ScratchFolder temp;
    Gravelin app(temp);
    // Startup messages are worked off before the window is moved and the button clicked, so they
    // cannot disturb the menu.
    app.settle();
    ::SetWindowPos(app.main(), nullptr, 100, 50, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    ::PostMessageW(app.control(ids::selection_menu_button), BM_CLICK, 0, 0);

    // #32768 is the system's window class for popup menus.
    HWND menu = app.process().wait_for_window(L"#32768", 10s);
    ASSERT_NE(menu, nullptr);
    RECT rect{};
    ::GetWindowRect(menu, &rect);
    // The left edge is the window's 100 plus the button's design position of 547. The top is the
    // window's 50 plus the 93 where the panels end, and 5 more.
    EXPECT_EQ(rect.left, 647);
    EXPECT_EQ(rect.top, 148);

    ::PostMessageW(app.main(), WM_KEYDOWN, VK_ESCAPE, 0);
    // IsWindowVisible also returns false for a destroyed window, so the wait ends whether the menu
    // is hidden or destroyed.
    EXPECT_TRUE(eventually([&] { return !::IsWindowVisible(menu); }));
}

TEST(GravelinMainWindow, CloseLabelClosesTheWindowAndEndsTheProgram) {
    ScratchFolder temp;
    Gravelin app(temp);
    app.settle();
    // A click is a press followed by a release, both posted in that order at a point inside the 43
    // by 39 label.
    HWND label = app.control(ids::close_label);
    ::PostMessageW(label, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    ::PostMessageW(label, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    // The optional separates a process that ended with code 0 from one still running after ten
    // seconds, which would not compare equal.
    EXPECT_EQ(app.process().wait_for_exit(10s), std::optional<DWORD>(0));
}

}  // namespace
