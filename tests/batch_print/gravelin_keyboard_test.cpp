// Gravelin's main window used from the keyboard alone, with real key presses to the foreground
// window, and read as a screen reader reads it.
#include <windows.h>
#include <commctrl.h>
#include <oleacc.h>

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "batch_print/outside_names.h"
#include "child_process.h"
#include "gravelin_test_support.h"
#include "keyboard_input.h"
#include "remote_list_view.h"
#include "scratch_folder.h"
#include "win32/com_apartment.h"
#include "win32/com_ptr.h"

namespace {

using namespace gravelin_test;
using test_support::focus_of;
using test_support::press_key;
using test_support::ScratchFolder;
namespace ids = batch_print::ids;

// The text goes into failure messages; an id with no case still gives something readable, so 7
// reads "control 7" and a new control can be traced before it has an entry here.
std::string control_name(int id) {
    switch (id) {
        case ids::print_button: return "print button";
        case ids::document_folder_edit: return "folder field";
        case ids::selection_menu_button: return "selection button";
        case ids::print_list: return "list";
        default: return "control " + std::to_string(id);
    }
}

// Gravelin in front with a handed-over list, the focus where it starts.
class GravelinKeyboard : public testing::Test {
protected:
    // Both files are in place before the process is started, and the wait for the row count lets
    // the process finish filling its list. The window then has to be in front, because press_key
    // types into the foreground window. This runs from SetUp, so a fatal failure here keeps the
    // test's body from running at all.
    void start(const std::vector<std::string>& entries) {
        test_support::write_file(temp.file(L"GravelinPara.Dat"), crlf({"D:\\", "100", "50", "700", "500"}));
        test_support::write_file(temp.file(L"GravelinData.Dat"), crlf(entries));
        app = std::make_unique<Gravelin>(temp);
        ASSERT_TRUE(
            eventually([&] { return test_support::list_view_count(app->list()) == static_cast<int>(entries.size()); }));
        ASSERT_TRUE(test_support::bring_to_front(app->main()));
    }
    // The three rows start checked, and the tests that toggle marks count on it: one Space on the
    // first row gives false, true, true.
    void SetUp() override { start({"   3  a.doc", "   3  b.xls", "   3  c.jpg"}); }

    HWND control(int id) const { return app->control(id); }
    // Polls, since the key is handled by another process and the focus may still be on the
    // previous control when press_key returns. It gives a bool so that each caller decides whether
    // a wrong focus ends the test.
    bool focus_on(int id) const {
        return eventually([&] { return focus_of(app->main()) == control(id); });
    }
    std::vector<bool> checks() const { return test_support::list_view_checks(app->list()); }

    // Declared before app and so destroyed after it: the folder outlives the object that was
    // started on it.
    ScratchFolder temp;
    // A pointer, because the process can only be started once start() has written the files.
    std::unique_ptr<Gravelin> app;
};

// One press in the round: Tab, or Shift+Tab when shift is set, and the id of the control that must
// then have the focus.
struct TabStep {
    bool shift;
    int focused;
};

TEST_F(GravelinKeyboard, FocusStartsOnTheListAndTabGoesRoundInReadingOrder) {
    ASSERT_TRUE(focus_on(ids::print_list));
    // The search from -1 begins before the first row and gives -1 when no row is focused, so any
    // index from 0 up passes.
    EXPECT_GE(::SendMessageW(app->list(), LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED), 0)
        << "a row shows the focus";

    // Each step starts where the one before it ended. Four presses forward come back to the list
    // and four backward do the same, which shows that the round closes in both directions. A new
    // tab stop needs a step in each half.
    const TabStep steps[] = {
        {false, ids::print_button},          {false, ids::document_folder_edit},
        {false, ids::selection_menu_button}, {false, ids::print_list},
        {true, ids::selection_menu_button},  {true, ids::document_folder_edit},
        {true, ids::print_button},           {true, ids::print_list},
    };
    int number = 0;
    for (const auto& step : steps) {
        const std::string seen = "step " + std::to_string(++number) + ": " +
                                 test_support::key_name(VK_TAB, step.shift) + " to the " + control_name(step.focused);
        SCOPED_TRACE(seen);
        if (step.shift)
            press_key(VK_TAB, {VK_SHIFT});
        else
            press_key(VK_TAB);
        // Fatal, because after one wrong stop the expectations of all later steps would be
        // shifted.
        ASSERT_TRUE(focus_on(step.focused));
        // The control answers with the bits of what it hides: with UISF_HIDEFOCUS set it would
        // have the focus but show no focus rectangle.
        EXPECT_EQ(::SendMessageW(control(step.focused), WM_QUERYUISTATE, 0, 0) & UISF_HIDEFOCUS, 0)
            << "the focus is drawn";
    }
}

// An arrow that does nothing leaves nothing to wait for, so the Tab after them is the probe: the
// keys are handled in order, and Tab reaches the folder field only if the focus is still on the
// print button.
TEST_F(GravelinKeyboard, ArrowsOnAButtonLeaveTheFocusOnIt) {
    press_key(VK_TAB);
    ASSERT_TRUE(focus_on(ids::print_button));
    press_key(VK_RIGHT);
    press_key(VK_DOWN);
    press_key(VK_TAB);
    EXPECT_TRUE(focus_on(ids::document_folder_edit)) << "the arrows moved nothing, so Tab goes on from the button";
}

// The parameter is the virtual key that presses the button; the body is the same for each.
class GravelinConfirmationKey : public GravelinKeyboard, public testing::WithParamInterface<WORD> {};

TEST_P(GravelinConfirmationKey, OnThePrintButtonAsksAndNoGivesTheFocusBackToTheButton) {
    press_key(VK_TAB);
    ASSERT_TRUE(focus_on(ids::print_button));
    press_key(GetParam());
    HWND box = app->process().wait_for_message_box(10s);
    ASSERT_NE(box, nullptr) << "the confirmation";
    // The focus belongs on a control inside the box and not on the box window itself, hence
    // IsChild.
    EXPECT_TRUE(eventually([&] { return ::IsChild(box, focus_of(app->main())); })) << "the box has the focus";
    test_support::press_button(box, IDNO);
    EXPECT_TRUE(focus_on(ids::print_button));
    // Read after the focus has come back, so the answer has been dealt with by then; the button's
    // unchanged text is the sign that no run was started.
    EXPECT_EQ(test_support::window_text(control(ids::print_button)), L"连续打印") << "nothing runs";
}

// The key's name becomes part of the test's name, where googletest takes only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Keys, GravelinConfirmationKey, testing::Values(WORD{VK_SPACE}, WORD{VK_RETURN}),
                         [](const auto& param_info) { return test_support::key_name(param_info.param, false); });

TEST_F(GravelinKeyboard, SelectionMenuFromTheKeyboardInvertsTheMarks) {
    ASSERT_TRUE(focus_on(ids::print_list));
    press_key(VK_SPACE);  // the first row, which has the focus
    // A mixed state is needed before the menu is used: inverted, it becomes true, false, false,
    // which neither checking all rows nor clearing all rows could produce.
    ASSERT_TRUE(eventually([&] { return checks() == std::vector<bool>{false, true, true}; }));

    press_key(VK_TAB, {VK_SHIFT});
    ASSERT_TRUE(focus_on(ids::selection_menu_button));
    press_key(VK_SPACE);
    // #32768 is the window class the system gives to popup menus.
    HWND menu = app->process().wait_for_window(L"#32768", 10s);
    ASSERT_NE(menu, nullptr) << "the selection menu";
    // 全选, 全不选, 反选
    press_key(VK_DOWN);
    // The menu opens with no item highlighted, so the first Down lands on the first item and the
    // third on the inverting one. An item added above it changes the number of presses.
    press_key(VK_DOWN);
    press_key(VK_DOWN);
    press_key(VK_RETURN);
    EXPECT_TRUE(eventually([&] { return checks() == std::vector<bool>{true, false, false}; }));
    EXPECT_TRUE(focus_on(ids::selection_menu_button));
}

TEST_F(GravelinKeyboard, FocusIsBackOnTheListAfterTheCopiesDialog) {
    ASSERT_TRUE(focus_on(ids::print_list));
    // Moves off the row that has the focus at the start, so that the last check can tell a row
    // that was kept from one that was reset.
    press_key(VK_DOWN);
    // Rows count from 0 here, so 1 is the second row.
    ASSERT_TRUE(eventually(
        [&] { return ::SendMessageW(app->list(), LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED) == 1; }));

    HWND dialog = app->open_copies_dialog();
    HWND edit = test_support::find_control(dialog, ids::copies_edit);
    // Escape goes to whatever has the focus, and in the main window it closes the program; the key
    // must not be pressed before the dialog's field has it.
    ASSERT_TRUE(eventually([&] { return focus_of(dialog) == edit; })) << "the dialog's field has the focus";
    press_key(VK_ESCAPE);
    // A dialog that is only hidden counts as closed, as does one that is destroyed.
    ASSERT_TRUE(eventually([&] { return !::IsWindow(dialog) || !::IsWindowVisible(dialog); }));
    EXPECT_TRUE(focus_on(ids::print_list));
    EXPECT_EQ(::SendMessageW(app->list(), LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED), 1)
        << "on the row it had";
}

TEST_F(GravelinKeyboard, FocusIsBackOnItsControlAfterAnotherWindowWasInFront) {
    // The list is where the focus starts, so the test first leaves it: a window that merely
    // focused its first control again on activation would otherwise pass.
    press_key(VK_TAB, {VK_SHIFT});
    ASSERT_TRUE(focus_on(ids::selection_menu_button));
    // A window of the test's own process, so that bringing it to the front really takes the
    // activation away from Gravelin.
    HWND other = ::CreateWindowExW(0, L"STATIC", L"other", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 100, nullptr,
                                   nullptr, nullptr, nullptr);
    ASSERT_NE(other, nullptr);
    ASSERT_TRUE(test_support::bring_to_front(other));
    ASSERT_TRUE(test_support::bring_to_front(app->main()));
    EXPECT_TRUE(focus_on(ids::selection_menu_button));
    ::DestroyWindow(other);
}

// As the taskbar restores a window: it is activated while still minimised, and then restored,
// which focuses the window itself.
TEST_F(GravelinKeyboard, FocusIsBackOnItsControlAfterMinimiseAndRestore) {
    press_key(VK_TAB, {VK_SHIFT});
    ASSERT_TRUE(focus_on(ids::selection_menu_button));
    ::PostMessageW(app->main(), WM_SYSCOMMAND, SC_MINIMIZE, 0);
    // The minimise command is posted, so it may not have been carried out yet, and the activation
    // that follows has to meet a minimised window.
    ASSERT_TRUE(eventually([&] { return ::IsIconic(app->main()) != FALSE; })) << "not minimised";
    ASSERT_TRUE(test_support::bring_to_front(app->main())) << "not activated while minimised";
    ::ShowWindow(app->main(), SW_RESTORE);
    ASSERT_TRUE(eventually([&] { return !::IsIconic(app->main()); })) << "not restored";
    EXPECT_TRUE(focus_on(ids::selection_menu_button))
        << "the focus is on " << test_support::utf8(window_class(focus_of(app->main())));
}

// Where the system focuses the window itself (as a restore from the taskbar does on Windows), the
// focus goes on to its control. The test shares the window's input to focus it as the system does.
TEST_F(GravelinKeyboard, FocusGivenToTheWindowItselfGoesOnToItsControl) {
    press_key(VK_TAB, {VK_SHIFT});
    ASSERT_TRUE(focus_on(ids::selection_menu_button));
    const DWORD window_thread = ::GetWindowThreadProcessId(app->main(), nullptr);
    // SetFocus works only on windows attached to the calling thread's message queue. If the
    // attachment failed, the focus would simply stay on the selection button and the last check
    // would pass without having tested anything, so this is fatal.
    ASSERT_TRUE(::AttachThreadInput(::GetCurrentThreadId(), window_thread, TRUE));
    ::SetFocus(app->main());
    ::AttachThreadInput(::GetCurrentThreadId(), window_thread, FALSE);
    EXPECT_TRUE(focus_on(ids::selection_menu_button))
        << "the focus is on " << test_support::utf8(window_class(focus_of(app->main())));
}

TEST_F(GravelinKeyboard, EscapeClosesTheWindowAsTheCloseLabelDoes) {
    press_key(VK_ESCAPE);
    EXPECT_EQ(app->process().wait_for_exit(10s), std::optional<DWORD>(0));
}

// ---- as a screen reader reads it

// One text property; "(none)" when the object has no answer.
template <typename Getter>
std::wstring text_of(Getter get) {
    // Null from the start, so a getter that fails without touching it leaves a value SysFreeString
    // accepts.
    BSTR text = nullptr;
    const HRESULT result = get(&text);
    // S_FALSE counts as success too and comes with no string, hence the test of the pointer as
    // well. An empty string that was really given reads as "" and not as "(none)"; the check of
    // the unchecked row's description relies on that difference.
    std::wstring copy = SUCCEEDED(result) && text ? std::wstring(text, ::SysStringLen(text)) : L"(none)";
    ::SysFreeString(text);
    return copy;
}

// CHILDID_SELF, which is 0, means the object itself; the rows of a list are its children from 1.
VARIANT child_id(long id) {
    VARIANT child;
    ::VariantInit(&child);
    child.vt = VT_I4;
    child.lVal = id;
    return child;
}

// A role or state of 0 means that the object gave none as a number.
struct Reading {
    std::wstring name;
    long role = 0;
    long state = 0;
    std::wstring description;
    std::wstring shortcut;
};

Reading read(IAccessible& object, long id) {
    Reading reading;
    const VARIANT child = child_id(id);
    reading.name = text_of([&](BSTR* text) { return object.get_accName(child, text); });
    reading.description = text_of([&](BSTR* text) { return object.get_accDescription(child, text); });
    reading.shortcut = text_of([&](BSTR* text) { return object.get_accKeyboardShortcut(child, text); });
    VARIANT value;
    ::VariantInit(&value);
    // A role may also be given as a string, in which case it stays 0 here. The variant is cleared
    // after each use, as it may own such a string.
    if (SUCCEEDED(object.get_accRole(child, &value)) && value.vt == VT_I4) reading.role = value.lVal;
    ::VariantClear(&value);
    if (SUCCEEDED(object.get_accState(child, &value)) && value.vt == VT_I4) reading.state = value.lVal;
    ::VariantClear(&value);
    return reading;
}

// Null on failure, which callers must check before they read from it. COM has to be initialised on
// the calling thread, which the screen reader fixture does through its apartment.
win32::com_ptr<IAccessible> accessible_of(HWND control) {
    win32::com_ptr<IAccessible> object;
    const HRESULT result = ::AccessibleObjectFromWindow(control, static_cast<DWORD>(OBJID_CLIENT),
                                                        __uuidof(IAccessible), object.put_void());
    if (FAILED(result)) object.reset();
    return object;
}

// What a screen reader is told of another process's objects: an out-of-context hook, on a thread of
// its own whose message loop the events come to.
struct ObjectEvent {
    DWORD event = 0;
    HWND window = nullptr;
    LONG object = 0;
    LONG child = 0;
    // Lets a test compare whole lists, so that order, number and window of the events are all
    // checked at once.
    bool operator==(const ObjectEvent&) const = default;
};

// Found by googletest for its failure messages. The stream goes back to decimal after the event,
// or the object and child would be printed in hex as well.
void PrintTo(const ObjectEvent& e, std::ostream* os) {
    *os << "event 0x" << std::hex << e.event << std::dec << " object " << e.object << " child " << e.child;
}

class ObjectEventRecorder {
public:
    explicit ObjectEventRecorder(DWORD process) : ready_(::CreateEventW(nullptr, TRUE, FALSE, nullptr)) {
        // Started in the body, when all members exist, since run() uses them at once. The wait
        // after it lasts until the hook is set or refused, so no event caused after construction
        // comes too early to be heard.
        thread_ = std::thread([this, process] { run(process); });
        ::WaitForSingleObject(ready_, INFINITE);
    }
    // The thread holds this object's address, so the object cannot be copied.
    ObjectEventRecorder(const ObjectEventRecorder&) = delete;
    ObjectEventRecorder& operator=(const ObjectEventRecorder&) = delete;
    ~ObjectEventRecorder() {
        ::PostThreadMessageW(thread_id_, WM_QUIT, 0, 0);
        // Once the thread has ended no callback can add to events_ any more, and the members may
        // go.
        thread_.join();
        ::CloseHandle(ready_);
    }
    // Needs no lock: it is written before the ready event is set and read only after the
    // constructor has waited for that.
    bool hooked() const { return hooked_; }
    // The events of the kind, in order.
    std::vector<ObjectEvent> of(DWORD event) const {
        // The events arrive on the recorder's thread while the test's thread polls, so the test is
        // given a copy made under the lock.
        const std::lock_guard lock(mutex_);
        std::vector<ObjectEvent> seen;
        for (const ObjectEvent& e : events_)
            if (e.event == event) seen.push_back(e);
        return seen;
    }

private:
    void run(DWORD process) {
        // Set before the ready event, because the destructor posts its quit message to this id.
        thread_id_ = ::GetCurrentThreadId();
        MSG message;
        // The thread's queue, for the events and the quit.
        ::PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE);
        // Set before the hook, as the callback uses it without a check, and cleared only after the
        // unhooking.
        current = this;
        // The range also takes in location and name changes, which lie between the two events;
        // of() picks out the kind that is wanted. Thread 0 stands for all threads of the process.
        const HWINEVENTHOOK hook = ::SetWinEventHook(EVENT_OBJECT_STATECHANGE, EVENT_OBJECT_DESCRIPTIONCHANGE, nullptr,
                                                     on_event, process, 0, WINEVENT_OUTOFCONTEXT);
        hooked_ = hook != nullptr;
        ::SetEvent(ready_);
        while (::GetMessageW(&message, nullptr, 0, 0) > 0) ::DispatchMessageW(&message);
        // A hook has to be removed by the thread that set it, so this is done here and not in the
        // destructor.
        if (hook) ::UnhookWinEvent(hook);
        current = nullptr;
    }
    // Runs on the recorder's own thread, from inside its message loop.
    static void CALLBACK on_event(HWINEVENTHOOK, DWORD event, HWND window, LONG object, LONG child, DWORD, DWORD) {
        const std::lock_guard lock(current->mutex_);
        current->events_.push_back({event, window, object, child});
    }

    // A hook callback is handed no pointer of the caller's, so it finds its recorder here; that
    // allows one recorder at a time.
    static inline ObjectEventRecorder* current = nullptr;
    HANDLE ready_;
    DWORD thread_id_ = 0;
    bool hooked_ = false;
    mutable std::mutex mutex_;
    std::vector<ObjectEvent> events_;
    std::thread thread_;
};

class GravelinScreenReader : public GravelinKeyboard {
protected:
    // Two entries that a run skips at once: no Office and no printer is needed for an outcome.
    void SetUp() override { start({"   1  a.pdf", "   2  b.txt"}); }

    // From the list, Tab to the print button, Space, and the question answered yes.
    void run_from_the_keyboard() {
        // Expects the focus on the list. It returns once the question is answered, without waiting
        // for the run, so callers wait for the outcomes they need. An ASSERT here leaves only this
        // function, which is why they wrap the call in ASSERT_NO_FATAL_FAILURE.
        press_key(VK_TAB);
        ASSERT_TRUE(focus_on(ids::print_button));
        press_key(VK_SPACE);
        HWND box = app->process().wait_for_message_box(10s);
        ASSERT_NE(box, nullptr);
        test_support::press_button(box, IDYES);
    }

    // Lives longer than the accessible objects, which are locals of the test bodies and so are
    // released while COM is still up.
    win32::com_apartment apartment_;
};

TEST_F(GravelinScreenReader, ReadsTheCloseLabelByWhatItDoesAndTheButtonsByTheirTexts) {
    const auto label = accessible_of(control(ids::close_label));
    ASSERT_TRUE(label);
    const Reading close = read(*label.get(), CHILDID_SELF);
    EXPECT_EQ(close.name, L"关闭");
    EXPECT_EQ(close.role, ROLE_SYSTEM_PUSHBUTTON);
    EXPECT_EQ(close.shortcut, L"Esc");
    EXPECT_EQ(test_support::window_text(control(ids::close_label)), L" < ") << "the label shows what it showed";

    for (const auto& [id, name] :
         {std::pair{ids::print_button, L"连续打印"}, {ids::selection_menu_button, L"选择操作"}}) {
        SCOPED_TRACE(control_name(id));
        const auto button = accessible_of(control(id));
        ASSERT_TRUE(button);
        EXPECT_EQ(read(*button.get(), CHILDID_SELF).name, name);
    }
}

TEST_F(GravelinScreenReader, ReadsTheListByItsNameAndEachRowWithItsMarkAndOutcome) {
    // The second entry unchecked and a run made, all from the keyboard.
    ASSERT_TRUE(focus_on(ids::print_list));
    press_key(VK_DOWN);
    press_key(VK_SPACE);
    ASSERT_TRUE(eventually([&] { return checks() == std::vector<bool>{true, false}; }));
    ASSERT_NO_FATAL_FAILURE(run_from_the_keyboard());
    // Only the first row is waited for: the second is unchecked and gets no outcome.
    ASSERT_TRUE(eventually([&] {
        const auto outcomes = test_support::list_view_texts(app->list(), 1);
        return !outcomes.empty() && outcomes[0] == L"已跳过：不打印此类文件";
    }));
    // The focus went back to the print button when the question closed, so one step backward
    // reaches the list.
    press_key(VK_TAB, {VK_SHIFT});
    ASSERT_TRUE(focus_on(ids::print_list));

    const auto list = accessible_of(app->list());
    ASSERT_TRUE(list);
    EXPECT_EQ(read(*list.get(), CHILDID_SELF).name, L"打印列表");
    long count = 0;
    ASSERT_EQ(list->get_accChildCount(&count), S_OK);
    EXPECT_EQ(count, 2);

    // Child 1 is the row with index 0.
    const Reading first = read(*list.get(), 1);
    EXPECT_EQ(first.name, L"   1  a.pdf");
    EXPECT_EQ(first.role, ROLE_SYSTEM_LISTITEM);
    EXPECT_TRUE(first.state & STATE_SYSTEM_CHECKED);
    // Down had put the focus on the second row; the run moved it to the first, the only one it
    // handled.
    EXPECT_TRUE(first.state & STATE_SYSTEM_FOCUSED) << "the row the run showed last";
    EXPECT_EQ(first.description, L"已跳过：不打印此类文件");

    const Reading second = read(*list.get(), 2);
    EXPECT_EQ(second.name, L"   2  b.txt");
    EXPECT_EQ(second.role, ROLE_SYSTEM_LISTITEM);
    EXPECT_FALSE(second.state & STATE_SYSTEM_CHECKED);
    EXPECT_FALSE(second.state & STATE_SYSTEM_FOCUSED);
    EXPECT_EQ(second.description, L"") << "not checked: no outcome";
}

TEST_F(GravelinScreenReader, IsToldOfEachMarkToggledAndEachOutcomeSetOnItsRow) {
    ObjectEventRecorder recorder(app->process().id());
    ASSERT_TRUE(recorder.hooked());
    HWND list = app->list();
    const auto on_row = [&](DWORD event, LONG row) { return ObjectEvent{event, list, OBJID_CLIENT, row}; };
    // The events of the kind on the list's rows, once `count` of them have come.
    const auto told = [&](DWORD event, size_t count) {
        // When too few events come in time, what was seen is still returned, so the comparison
        // fails and prints it.
        std::vector<ObjectEvent> seen;
        eventually([&] {
            seen = recorder.of(event);
            // Drops events of other windows, such as the buttons, and those of parts of the list
            // outside its client object.
            std::erase_if(seen, [&](const ObjectEvent& e) { return e.window != list || e.object != OBJID_CLIENT; });
            return seen.size() >= count;
        });
        return seen;
    };
    using Events = std::vector<ObjectEvent>;

    ASSERT_TRUE(focus_on(ids::print_list));
    press_key(VK_DOWN);
    press_key(VK_SPACE);
    EXPECT_EQ(told(EVENT_OBJECT_STATECHANGE, 1), Events{on_row(EVENT_OBJECT_STATECHANGE, 2)})
        << "the second row's mark";
    // Checks the row again, so that the run below handles both entries. The recorder forgets
    // nothing, so the first toggle is still counted and two events are expected.
    press_key(VK_SPACE);
    EXPECT_EQ(told(EVENT_OBJECT_STATECHANGE, 2),
              (Events{on_row(EVENT_OBJECT_STATECHANGE, 2), on_row(EVENT_OBJECT_STATECHANGE, 2)}));

    // A run skips both entries: each row's outcome is its description.
    ASSERT_NO_FATAL_FAILURE(run_from_the_keyboard());
    // Compared in order: the outcomes have to be announced from the top row down.
    EXPECT_EQ(told(EVENT_OBJECT_DESCRIPTIONCHANGE, 2),
              (Events{on_row(EVENT_OBJECT_DESCRIPTIONCHANGE, 1), on_row(EVENT_OBJECT_DESCRIPTIONCHANGE, 2)}));
}

TEST_F(GravelinScreenReader, TheCloseLabelsDefaultActionIsTheClose) {
    const auto label = accessible_of(control(ids::close_label));
    ASSERT_TRUE(label);
    const VARIANT self = child_id(CHILDID_SELF);
    EXPECT_EQ(text_of([&](BSTR* text) { return label->get_accDefaultAction(self, text); }), L"按下");
    // The process that answers this call is the one it closes, so the success has to be returned
    // before the process ends.
    EXPECT_EQ(label->accDoDefaultAction(self), S_OK);
    EXPECT_EQ(app->process().wait_for_exit(10s), std::optional<DWORD>(0));
}

}  // namespace
