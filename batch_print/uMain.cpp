/*
 * Runs the main window of a batch printing tool: two panels of labels and buttons above a list of
 * documents. Messages enter through window_procedure and handle_message, and on_command turns
 * clicks and menu choices into the event methods. The first activation loads the hand-off files,
 * which call back into this object to fill the list, set the window bounds and page size, and
 * possibly arm a timer that prints unattended and then closes the window. Menu commands change the
 * shared entry list and then have the control repaint. A close request made during a run waits
 * until the run has ended.
 */
#include "uMain.h"

#include <commctrl.h>

#include <algorithm>
#include <iterator>
#include <utility>

#include "batch_print/bevel_panel.h"
#include "batch_print/control_ids.h"
#include "batch_print/core/print_run.h"
#include "batch_print/dpi_layout.h"
#include "batch_print/shell_print_target.h"
#include "batch_print/uInputAFloat.h"
#include "win32/event_guard.h"
#include "win32/message_box.h"
#include "win32/text_file_reader.h"
#include "win32/wide.h"
#include "win32/win32_error.h"
#include "win32/window_class.h"
#include "win32/window_text.h"

using batch_print::Anchor;
using batch_print::DesignRect;
using batch_print::scale;
namespace ids = batch_print::ids;

namespace {

// Shown by cmdPrintClick for a run started by hand; an armed automatic run skips it.
const wchar_t* const kPrintConfirmation =
    L"您确认操作系统默认的打印机是你当前需要输出的打印机吗？\r"
    L"如果继续，软件将自动调用默认打印机自动连续打印，且不会再提示确认！\r\r"
    L"打印之前，务必确认电脑已经安装了Office程序！\r"
    L"打印之前，建议先关闭已经打开的Word/Excel文件！退出本程序时，会关闭所有Word/Excel文档！是否继续打印？";

constexpr wchar_t kClassName[] = L"TfrmMain";
constexpr wchar_t kCaption[] = L"连续打印";
constexpr DWORD kStyle = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
constexpr DWORD kExStyle = WS_EX_APPWINDOW;

// Design sizes, at 96 dpi.
constexpr int kClientWidth = 643;
constexpr int kClientHeight = 467;
constexpr int kPanel1Height = 49;
constexpr int kPanel2Height = 44;
// The values are left, top, width and height inside the panel. The print button at 547 with width
// 81 ends at 628, which leaves 15 of the 643 units to the right edge; the folder box ends at 72 +
// 469 = 541, 6 units before its button.
constexpr DesignRect kLabel1{16, 2, 43, 39};
constexpr DesignRect kLabel3{72, 15, 213, 17};
constexpr DesignRect kcmdPrint{547, 9, 81, 33};
constexpr DesignRect kEditSouPath{72, 10, 469, 23};
constexpr DesignRect kButton3{547, 7, 81, 33};
constexpr int kLabel2Left = 8;
constexpr int kLabel2Top = 15;

constexpr wchar_t kSongTi[] = L"宋体";

// Controls start at 0,0 without a size, because layout() places them once fonts and dpi are known.
// For a child window the HMENU argument carries the control id, which comes back in WM_COMMAND. A
// failure throws, so callers need not test the handle.
HWND create_child(HWND parent, const wchar_t* type, const wchar_t* text, DWORD style, int id, DWORD ex_style = 0) {
    HWND child = ::CreateWindowExW(ex_style, type, text, WS_CHILD | WS_VISIBLE | style, 0, 0, 0, 0, parent,
                                   reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), ::GetModuleHandleW(nullptr),
                                   nullptr);
    if (!child) win32::throw_last_error(L"Cannot create a control of the main window.");
    return child;
}

void place(HWND control, const RECT& rect) {
    ::SetWindowPos(control, nullptr, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
}

void set_font(HWND control, const win32::unique_hfont& font) {
    ::SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font.get()), TRUE);
}

// Measures the control's present text in pixels. The font has to be selected first, since the
// measurement uses whatever font the device context holds; selected is declared after dc and is
// therefore destroyed before it.
SIZE text_size(HWND control, HFONT font) {
    const std::wstring text = win32::window_text(control);
    win32::window_dc dc(control);
    win32::selected_object selected(dc.get(), font);
    SIZE size{};
    ::GetTextExtentPoint32W(dc.get(), text.c_str(), static_cast<int>(text.size()), &size);
    return size;
}

// The user's temporary folder in its long form; the form given when it has none; empty when
// the system gives no temporary folder.
std::wstring temporary_folder() {
    const DWORD needed = ::GetTempPathW(0, nullptr);
    if (needed == 0) return {};
    std::wstring path(needed, L'\0');
    const DWORD length = ::GetTempPathW(needed, path.data());
    if (length == 0 || length >= needed) return {};
    path.resize(length);

    // GetLongPathNameW follows the same size convention. When it fails, for instance because the
    // folder does not exist, the form already found is returned.
    const DWORD long_needed = ::GetLongPathNameW(path.c_str(), nullptr, 0);
    if (long_needed == 0) return path;
    std::wstring long_path(long_needed, L'\0');
    const DWORD long_length = ::GetLongPathNameW(path.c_str(), long_path.data(), long_needed);
    if (long_length == 0 || long_length >= long_needed) return path;
    long_path.resize(long_length);
    return long_path;
}

RECT window_rect(HWND window) {
    RECT rect{};
    ::GetWindowRect(window, &rect);
    return rect;
}

// Filling the list and moving the shown window each repaint it, and the list's new scroll bar
// resizes it; with redrawing paused they cost one repaint at the end. A hidden window is left
// alone: turning redrawing back on would mark it visible.
class RedrawPaused {
public:
    // Visibility is tested once, here. A null window_ makes the destructor do nothing, so pausing
    // and resuming stay paired even if the visibility changes in between.
    explicit RedrawPaused(HWND window) : window_(::IsWindowVisible(window) ? window : nullptr) {
        if (window_) ::SendMessageW(window_, WM_SETREDRAW, FALSE, 0);
    }
    RedrawPaused(const RedrawPaused&) = delete;
    RedrawPaused& operator=(const RedrawPaused&) = delete;
    // Turning redrawing back on does not repaint what changed meanwhile, so the frame, the client
    // area and the children are invalidated explicitly.
    ~RedrawPaused() {
        if (!window_) return;
        ::SendMessageW(window_, WM_SETREDRAW, TRUE, 0);
        ::RedrawWindow(window_, nullptr, nullptr, RDW_ERASE | RDW_FRAME | RDW_INVALIDATE | RDW_ALLCHILDREN);
    }

private:
    HWND window_;
};

}  // namespace

// The controls must exist before apply_dpi, which sends them fonts and places them. The window is
// created at 0,0, on the primary monitor, so the dpi read from it belongs to the monitor it is
// then centred on. The final SetWindowPos brings WM_SIZE and with it a second layout at the real
// size.
TfrmMain::TfrmMain(HINSTANCE instance) : instance_(instance) {
    win32::register_window_class(kClassName, window_procedure, ::LoadIconW(nullptr, IDI_APPLICATION));

    window_ = ::CreateWindowExW(kExStyle, kClassName, kCaption, kStyle, 0, 0, 100, 100, nullptr, nullptr, instance,
                                this);
    if (!window_) win32::throw_last_error(L"Cannot create the main window.");
    create_controls();
    create_popup_menu();
    FormCreate();

    // Centred on the screen at the design size, scaled for the monitor.
    apply_dpi(batch_print::window_dpi(window_));
    const SIZE outer = batch_print::outer_size_for_client(kClientWidth, kClientHeight, kStyle, kExStyle, dpi_);
    const POINT corner = batch_print::centred_on(::MonitorFromPoint({0, 0}, MONITOR_DEFAULTTOPRIMARY), outer);
    ::SetWindowPos(window_, nullptr, corner.x, corner.y, outer.cx, outer.cy, SWP_NOZORDER | SWP_NOACTIVATE);
}

// After Close() has destroyed the window, WM_NCDESTROY has already set window_ to null, so this
// acts on a window that is still open.
TfrmMain::~TfrmMain() {
    if (window_) {
        ::SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
        ::DestroyWindow(window_);
    }
}

void TfrmMain::create_controls() {
    using batch_print::Bevel;
    // Within a panel, creation order is also Tab order. ListFiles is made last, because layout()
    // takes its handle as the sign that the other controls exist.
    Panel1 = batch_print::create_bevel_panel(window_, ids::Panel1, Bevel::Raised, Bevel::Lowered);
    // SS_NOTIFY makes the static control report clicks as STN_CLICKED; without it a click would
    // not reach Label1Click.
    Label1 = create_child(Panel1, L"STATIC", L" < ", SS_LEFT | SS_NOTIFY, ids::Label1);
    Label3 = create_child(Panel1, L"STATIC", L"Quillora在线-文书批量打印", SS_LEFT, ids::Label3);
    cmdPrint = create_child(Panel1, L"BUTTON", L"连续打印", BS_PUSHBUTTON | WS_TABSTOP, ids::cmdPrint);
    set_cmdPrintTag(0);

    Panel2 = batch_print::create_bevel_panel(window_, ids::Panel2, Bevel::Raised, Bevel::None);
    Label2 = create_child(Panel2, L"STATIC", L"文档源目录", SS_LEFT, ids::Label2);
    EditSouPath = create_child(Panel2, L"EDIT", L"", ES_LEFT | ES_AUTOHSCROLL | ES_READONLY | WS_TABSTOP,
                               ids::EditSouPath, WS_EX_CLIENTEDGE);
    Button3 = create_child(Panel2, L"BUTTON", L"选择操作", BS_PUSHBUTTON | WS_TABSTOP, ids::Button3);

    ListFiles.create(window_, ids::ListFiles);
}

void TfrmMain::create_popup_menu() {
    PopupMenu1.reset(::CreatePopupMenu());
    if (!PopupMenu1) win32::throw_last_error(L"Cannot create the selection menu.");
    ::AppendMenuW(PopupMenu1.get(), MF_STRING, ids::N1, L"全选");
    ::AppendMenuW(PopupMenu1.get(), MF_STRING, ids::N2, L"全不选");
    ::AppendMenuW(PopupMenu1.get(), MF_STRING, ids::N3, L"反选");
    ::AppendMenuW(PopupMenu1.get(), MF_SEPARATOR, 0, nullptr);  // N4
    ::AppendMenuW(PopupMenu1.get(), MF_STRING, ids::N5, L"重置打印份数");
}

// The controls borrow the fonts and do not own them, so the members must keep them alive for as
// long as they are in use. The fonts are replaced before layout(), which measures Label2 with
// form_font_.
void TfrmMain::apply_dpi(UINT dpi) {
    dpi_ = dpi;
    form_font_ = batch_print::create_font(kSongTi, 12, dpi);
    label1_font_ = batch_print::create_font(L"Tahoma", 32, dpi);
    label3_font_ = batch_print::create_font(kSongTi, 17, dpi);
    edit_font_ = batch_print::create_font(kSongTi, 15, dpi);
    list_font_ = batch_print::create_font(kSongTi, 15, dpi);
    set_font(Label1, label1_font_);
    set_font(Label3, label3_font_);
    set_font(cmdPrint, form_font_);
    set_font(Label2, form_font_);
    set_font(EditSouPath, edit_font_);
    set_font(Button3, form_font_);
    ListFiles.set_font(list_font_.get());
    layout();
}

void TfrmMain::layout() {
    // WM_SIZE can arrive while the window is still being created, before there are controls to
    // place.
    if (!ListFiles.handle()) return;
    RECT client;
    ::GetClientRect(window_, &client);
    const int width = client.right;
    const int panel1_height = scale(kPanel1Height, dpi_);
    const int panel2_height = scale(kPanel2Height, dpi_);
    place(Panel1, {0, 0, width, panel1_height});
    place(Panel2, {0, panel1_height, width, panel1_height + panel2_height});
    // At 96 dpi the list starts at 49 + 44 = 93. A client area lower than that gives it height 0
    // instead of a negative one.
    const int list_top = panel1_height + panel2_height;
    place(ListFiles.handle(), {0, list_top, width, std::max<int>(client.bottom, list_top)});

    const auto anchored = [&](const DesignRect& design, Anchor anchor) {
        return batch_print::anchored_rect(design, anchor, kClientWidth, width, dpi_);
    };
    place(Label1, anchored(kLabel1, Anchor::Left));
    place(Label3, anchored(kLabel3, Anchor::Left));
    place(cmdPrint, anchored(kcmdPrint, Anchor::Right));
    // Label2 is sized to its measured text rather than to a design rectangle, so its box follows
    // the font of the current dpi.
    const SIZE label2 = text_size(Label2, form_font_.get());
    const int label2_left = scale(kLabel2Left, dpi_);
    const int label2_top = scale(kLabel2Top, dpi_);
    place(Label2, {label2_left, label2_top, label2_left + label2.cx, label2_top + label2.cy});
    place(EditSouPath, anchored(kEditSouPath, Anchor::LeftAndRight));
    place(Button3, anchored(kButton3, Anchor::Right));
    // The list also does this on its own WM_SIZE; this call covers a layout that leaves its size
    // unchanged.
    ListFiles.fit_column();
}

void TfrmMain::Show() {
    ::ShowWindow(window_, SW_SHOWNORMAL);
    ::UpdateWindow(window_);
}

void TfrmMain::Close() {
    // A close request during a print run is kept until the run has ended.
    if (print_run_in_progress_) {
        close_requested_ = true;
        return;
    }
    // answered stays false when the query throws, and the window then stays open.
    bool CanClose = true;
    bool answered = false;
    win32::guarded(window_, [&] {
        FormCloseQuery(CanClose);
        answered = true;
    });
    if (answered && CanClose) FormClose();
}

int TfrmMain::cmdPrintTag() const { return static_cast<int>(::GetWindowLongPtrW(cmdPrint, GWLP_USERDATA)); }

void TfrmMain::set_cmdPrintTag(int tag) { ::SetWindowLongPtrW(cmdPrint, GWLP_USERDATA, tag); }

// The timer repeats every kTimerAutoPrintInterval milliseconds until it is stopped. The null
// callback makes it arrive as WM_TIMER in handle_message.
void TfrmMain::set_TimerAutoPrint_enabled(bool enabled) {
    if (enabled)
        ::SetTimer(window_, ids::TimerAutoPrint, kTimerAutoPrintInterval, nullptr);
    else
        ::KillTimer(window_, ids::TimerAutoPrint);
}

// ---- events

void TfrmMain::FormCreate() {
    // Runs from the constructor, before the hand-off files are read, so these values stay when the
    // files do not set others. 210 by 297 millimetres is A4.
    IsFirstAct = true;
    HasPrint = false;
    DocPath.clear();
    TmpFilePath = temporary_folder();
    DefaultPageWidth = 210;
    DefaultPageHeight = 297;
}

void TfrmMain::FormActivate() {
    if (!IsFirstAct) return;
    // Cleared first: whatever happens below, the hand-off files are read once only.
    IsFirstAct = false;
    // Declared outside the try block so that it outlives both paths: the window moves while
    // redrawing is still paused, and the repaint follows.
    const RedrawPaused paused(window_);
    try {
        batch_print::LoadHandoffFiles(*this);
    } catch (...) {
        // What converted before the error is applied before the error is reported.
        move_to_handed_over_bounds();
        throw;
    }
    move_to_handed_over_bounds();
}

void TfrmMain::FormCloseQuery(bool& /*CanClose*/) {
    // The Office shutdown: only after a confirmed run, and it never keeps the window open.
    if (!HasPrint) return;
    batch_print::QuitRunningWord();
    ExcelApplication.Quit();
}

void TfrmMain::FormClose() {
    // The window is freed when it closes; that ends the program.
    ::DestroyWindow(window_);
}

void TfrmMain::cmdPrintClick() {
    // Messages are handled inside the Office calls and while a picture prints, so a second
    // press can arrive during a run.
    if (print_run_in_progress_) return;
    // The tag is tested first, so an automatic run never shows the question. Answering no leaves
    // HasPrint as it was, and without an earlier run closing does not touch Office.
    if (cmdPrintTag() != kAutomaticTag && !win32::ask_warning_yes_no(window_, kPrintConfirmation)) return;
    // Set before the run, so a run that fails halfway still leads to the Office shutdown on
    // closing.
    HasPrint = true;

    print_run_in_progress_ = true;
    const auto run_ended = [this] {
        // Cleared before Close(), which would otherwise just store the request again. The exchange
        // resets the request as it reads it, so one request is acted on once.
        print_run_in_progress_ = false;
        if (std::exchange(close_requested_, false)) Close();
    };
    try {
        batch_print::ShellPrintTarget target(window_, {DefaultPageWidth, DefaultPageHeight}, ExcelApplication);
        batch_print::run_print_list(ListFiles_items, win32::u16(DocPath), target);
    } catch (...) {
        // A close request kept during the run must be honoured after a failure too, before the
        // error travels on.
        run_ended();
        throw;
    }
    run_ended();
}

// The timer is stopped before the run because it would otherwise keep firing every 200 ms while
// the Office calls handle messages.
void TfrmMain::TimerAutoPrintTimer() {
    ::ShowWindow(window_, SW_HIDE);
    set_TimerAutoPrint_enabled(false);
    // An error that ends the run is reported; the tool closes all the same, so no hidden
    // window is left running.
    win32::guarded(window_, [this] { cmdPrintClick(); });
    Close();
}

void TfrmMain::Button3Click() {
    // The button's screen corners are mapped into Panel2, so button.left is its offset inside the
    // panel. With the window's left edge at 100 and the button at 547 the menu opens at x = 647; y
    // lies two heights of Panel1 below the window's top, 98 at 96 dpi. The choice comes back to
    // this window as WM_COMMAND.
    const RECT window = window_rect(window_);
    RECT button = window_rect(Button3);
    ::MapWindowPoints(HWND_DESKTOP, Panel2, reinterpret_cast<POINT*>(&button), 2);
    const RECT panel1 = window_rect(Panel1);
    const int x = window.left + button.left;
    const int y = window.top + 2 * (panel1.bottom - panel1.top);
    ::TrackPopupMenu(PopupMenu1.get(), TPM_LEFTALIGN | TPM_TOPALIGN | TPM_LEFTBUTTON, x, y, 0, window_, nullptr);
}

void TfrmMain::Label1Click() { Close(); }

// The control keeps no marks of its own, so changing the entries and repainting is enough.
// N2Click, N3Click and ResetCopies rely on the same rule.
void TfrmMain::N1Click() {
    batch_print::SelectAll(ListFiles_items);
    ListFiles.refresh();
}

void TfrmMain::N2Click() {
    batch_print::SelectNone(ListFiles_items);
    ListFiles.refresh();
}

void TfrmMain::N3Click() {
    batch_print::InvertSelection(ListFiles_items);
    ListFiles.refresh();
}

void TfrmMain::N5Click() {
    // The dialog starts from 1; cancelling it leaves the entries alone.
    int count = 1;
    if (ShowInputAFloat(window_, L"输入新的打印份数", L"", count)) ResetCopies(count);
}

void TfrmMain::ResetCopies(int count) {
    batch_print::SetCopiesOfCheckedEntries(ListFiles_items, count);
    ListFiles.refresh();
}

// ---- hand-off loading

bool TfrmMain::Exists(std::u16string_view file) { return win32::file_exists(TmpFilePath + win32::wide(file)); }

std::vector<std::u16string> TfrmMain::ReadLines(std::u16string_view file) {
    return win32::read_text_file_lines(TmpFilePath + win32::wide(file));
}

void TfrmMain::Delete(std::u16string_view file) { ::DeleteFileW((TmpFilePath + win32::wide(file)).c_str()); }

void TfrmMain::AppendEntries(batch_print::PrintList entries) {
    // An empty list takes over the whole container instead of moving the entries one by one.
    // Afterwards reload() is needed rather than refresh(), as the control has to learn the new
    // count.
    if (ListFiles_items.empty())
        ListFiles_items = std::move(entries);
    else
        ListFiles_items.insert(ListFiles_items.end(), std::make_move_iterator(entries.begin()),
                           std::make_move_iterator(entries.end()));
    ListFiles.reload();
}

void TfrmMain::ArmAutomaticRun() {
    // The tag makes cmdPrintClick skip its question. Starting by timer lets the loading that
    // called this go on; the run begins from the message loop, about 200 ms later at the earliest.
    set_cmdPrintTag(kAutomaticTag);
    set_TimerAutoPrint_enabled(true);
}

void TfrmMain::SetDocPath(const std::u16string& path) {
    DocPath = win32::wide(path);
    ::SetWindowTextW(EditSouPath, DocPath.c_str());
}

// Positions and sizes from the hand-off file are screen pixels of the outer window, as they are.
// Each converted line changes the bounds to apply; the window moves once, when loading ends
// (also when it ends in an error), instead of once per line.
void TfrmMain::SetLeft(int left) {
    // The first setter called starts from the window's present rectangle, and later ones build on
    // it. Moving an edge keeps the size: from 100..760, left 20 gives right 20 + 660 = 680. A
    // width of 500 then gives 20..520, and the reverse order ends at the same bounds.
    RECT& bounds = handed_over_bounds_ ? *handed_over_bounds_ : handed_over_bounds_.emplace(window_rect(window_));
    bounds.right = left + (bounds.right - bounds.left);
    bounds.left = left;
}

void TfrmMain::SetTop(int top) {
    RECT& bounds = handed_over_bounds_ ? *handed_over_bounds_ : handed_over_bounds_.emplace(window_rect(window_));
    bounds.bottom = top + (bounds.bottom - bounds.top);
    bounds.top = top;
}

void TfrmMain::SetWidth(int width) {
    RECT& bounds = handed_over_bounds_ ? *handed_over_bounds_ : handed_over_bounds_.emplace(window_rect(window_));
    bounds.right = bounds.left + width;
}

void TfrmMain::SetHeight(int height) {
    RECT& bounds = handed_over_bounds_ ? *handed_over_bounds_ : handed_over_bounds_.emplace(window_rect(window_));
    bounds.bottom = bounds.top + height;
}

void TfrmMain::move_to_handed_over_bounds() {
    if (!handed_over_bounds_) return;
    // Copied and reset before the move, because SetWindowPos sends messages back into this window
    // before it returns. Another call without new values does nothing.
    const RECT bounds = *handed_over_bounds_;
    handed_over_bounds_.reset();
    ::SetWindowPos(window_, nullptr, bounds.left, bounds.top, bounds.right - bounds.left, bounds.bottom - bounds.top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
}

void TfrmMain::SetPageWidth(int millimetres) { DefaultPageWidth = millimetres; }

void TfrmMain::SetPageHeight(int millimetres) { DefaultPageHeight = millimetres; }

// ---- messages

LRESULT CALLBACK TfrmMain::window_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    auto* self = win32::window_object<TfrmMain>(window, message, lparam);
    // Windows sends some messages, such as WM_GETMINMAXINFO, before WM_NCCREATE, when no object is
    // known yet; they get the default handling.
    if (!self) return ::DefWindowProcW(window, message, wparam, lparam);
    // CreateWindowExW has not returned at this point, so handlers that run during creation get the
    // handle from here.
    if (message == WM_NCCREATE) self->window_ = window;
    return self->handle_message(message, wparam, lparam);
}

LRESULT TfrmMain::handle_message(UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
        case WM_SIZE:
            layout();
            return 0;
        case WM_ACTIVATE:
            if (LOWORD(wparam) != WA_INACTIVE) win32::guarded(window_, [this] { FormActivate(); });
            // The default procedure still has to see the message, since it gives the activated
            // window the keyboard focus.
            break;
        case WM_COMMAND:
            on_command(LOWORD(wparam), HIWORD(wparam));
            return 0;
        case WM_NOTIFY:
            // An empty result means the list has no answer for this notification, and the default
            // procedure gets it.
            if (auto handled = ListFiles.on_notify(*reinterpret_cast<NMHDR*>(lparam))) return *handled;
            break;
        case WM_CTLCOLORSTATIC:
            return on_control_colour(reinterpret_cast<HDC>(wparam), reinterpret_cast<HWND>(lparam));
        case WM_TIMER:
            if (wparam == ids::TimerAutoPrint) {
                win32::guarded(window_, [this] { TimerAutoPrintTimer(); });
                return 0;
            }
            break;
        case WM_DPICHANGED: {
            // Fonts and layout change first, still for the old client size. Moving to the
            // suggested rectangle then sends WM_SIZE when the size differs, and layout() runs
            // again.
            apply_dpi(HIWORD(wparam));
            const auto* suggested = reinterpret_cast<const RECT*>(lparam);
            ::SetWindowPos(window_, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                           suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
            return 0;
        }
        case WM_CLOSE:
            // The default procedure would destroy the window at once; Close() can postpone that or
            // leave the window open.
            Close();
            return 0;
        case WM_DESTROY:
            ::PostQuitMessage(0);
            return 0;
        case WM_NCDESTROY:
            window_ = nullptr;
            break;
    }
    return ::DefWindowProcW(window_, message, wparam, lparam);
}

void TfrmMain::on_command(int id, int code) {
    // Runs each handler under guarded, so that an error is reported against this window instead of
    // leaving the window procedure.
    const auto run = [this](auto handler) { win32::guarded(window_, handler); };
    switch (id) {
        case ids::cmdPrint:
            if (code == BN_CLICKED) run([this] { cmdPrintClick(); });
            break;
        case ids::Button3:
            if (code == BN_CLICKED) run([this] { Button3Click(); });
            break;
        case ids::Label1:
            if (code == STN_CLICKED) run([this] { Label1Click(); });
            break;
        // A menu choice carries code 0, so from here on the id alone decides.
        case ids::N1:
            run([this] { N1Click(); });
            break;
        case ids::N2:
            run([this] { N2Click(); });
            break;
        case ids::N3:
            run([this] { N3Click(); });
            break;
        case ids::N5:
            run([this] { N5Click(); });
            break;
    }
}

LRESULT TfrmMain::on_control_colour(HDC dc, HWND control) {
    // A read-only edit box asks for its colours with WM_CTLCOLORSTATIC, so the folder box arrives
    // here along with the labels. System colour brushes belong to Windows and must not be deleted.
    if (control == EditSouPath) {
        ::SetTextColor(dc, ::GetSysColor(COLOR_INFOTEXT));
        ::SetBkColor(dc, ::GetSysColor(COLOR_INFOBK));
        return reinterpret_cast<LRESULT>(::GetSysColorBrush(COLOR_INFOBK));
    }
    ::SetBkMode(dc, TRANSPARENT);
    return reinterpret_cast<LRESULT>(::GetSysColorBrush(COLOR_BTNFACE));
}
