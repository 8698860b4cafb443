#include "batch_print/ui/main_window.h"

#include <commctrl.h>

#include <algorithm>
#include <iterator>
#include <utility>
#include <vector>

#include "batch_print/handoff/handoff_folder.h"
#include "batch_print/outside_names.h"
#include "batch_print/run/core/print_run.h"
#include "batch_print/run/default_printer_text.h"
#include "batch_print/run/system_print_target.h"
#include "batch_print/ui/bevel_panel.h"
#include "batch_print/ui/close_label_accessibility.h"
#include "batch_print/ui/copies_dialog.h"
#include "batch_print/ui/core/window_bounds.h"
#include "batch_print/ui/dpi_layout.h"
#include "batch_print/ui/run_view.h"
#include "win32/child_control.h"
#include "win32/event_guard.h"
#include "win32/message_box.h"
#include "win32/scope_exit.h"
#include "win32/temporary_folder.h"
#include "win32/wide.h"
#include "win32/win32_error.h"
#include "win32/window_class.h"
#include "win32/window_text.h"

namespace batch_print::ui {
namespace {

constexpr DWORD kStyle = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
// Its controls are navigated with the keyboard as in a dialog box (win32/message_loops.h).
constexpr DWORD kExStyle = WS_EX_APPWINDOW | WS_EX_CONTROLPARENT;

// Design sizes, at 96 dpi.
constexpr int kClientWidth = 643;
constexpr int kClientHeight = 467;
constexpr int kTitlePanelHeight = 49;
constexpr int kFolderPanelHeight = 44;
constexpr DesignRect kCloseLabel{16, 2, 43, 39};
constexpr DesignRect kTitleLabel{72, 15, 213, 17};
constexpr DesignRect kPrintButton{547, 9, 81, 33};
constexpr DesignRect kDocumentFolderEdit{72, 10, 469, 23};
constexpr DesignRect kSelectionMenuButton{547, 7, 81, 33};
// The run's progress: between the title's right edge and the print button, less a gap each side.
constexpr int kProgressLeft = 295;
constexpr int kProgressGap = 10;
constexpr int kFolderLabelLeft = 8;
constexpr int kFolderLabelTop = 15;

constexpr wchar_t kSongTi[] = L"宋体";

HWND create_child(HWND parent, const wchar_t* type, const wchar_t* text, DWORD style, int id, DWORD ex_style = 0) {
    return win32::create_child_control(parent, type, text, WS_VISIBLE | style, id, L"无法创建主窗口的控件。", ex_style);
}

void place(HWND control, const RECT& rect) {
    ::SetWindowPos(control, nullptr, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
}

void set_font(HWND control, const win32::unique_hfont& font) {
    ::SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font.get()), TRUE);
}

// A named callback: a lambda does not take the system's calling convention in a 32-bit build.
BOOL CALLBACK add_work_area(HMONITOR monitor, HDC, RECT*, LPARAM areas) {
    MONITORINFO info{};
    info.cbSize = sizeof(info);
    if (::GetMonitorInfoW(monitor, &info)) {
        const RECT& work = info.rcWork;
        reinterpret_cast<std::vector<WorkArea>*>(areas)->push_back({work.left, work.top, work.right, work.bottom});
    }
    return TRUE;
}

std::vector<WorkArea> monitor_work_areas() {
    std::vector<WorkArea> areas;
    ::EnumDisplayMonitors(nullptr, nullptr, add_work_area, reinterpret_cast<LPARAM>(&areas));
    return areas;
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
    explicit RedrawPaused(HWND window) : window_(::IsWindowVisible(window) ? window : nullptr) {
        if (window_) ::SendMessageW(window_, WM_SETREDRAW, FALSE, 0);
    }
    RedrawPaused(const RedrawPaused&) = delete;
    RedrawPaused& operator=(const RedrawPaused&) = delete;
    ~RedrawPaused() {
        if (!window_) return;
        ::SendMessageW(window_, WM_SETREDRAW, TRUE, 0);
        ::RedrawWindow(window_, nullptr, nullptr, RDW_ERASE | RDW_FRAME | RDW_INVALIDATE | RDW_ALLCHILDREN);
    }

private:
    HWND window_;
};

}  // namespace

MainWindow::MainWindow() {
    create(kExStyle, kMainWindowClass, kMainWindowCaption, kStyle, nullptr, win32::program_class_icon());
    reports_.deliver_to(handle());
    create_controls();
    create_selection_menu();
    reset_start_up_state();

    // Centred on the screen at the design size, scaled for the monitor.
    apply_dpi(window_dpi(handle()));
    const SIZE outer = outer_size_for_client(kClientWidth, kClientHeight, kStyle, kExStyle, dpi_);
    const POINT corner = centred_on(::MonitorFromPoint({0, 0}, MONITOR_DEFAULTTOPRIMARY), outer);
    ::SetWindowPos(handle(), nullptr, corner.x, corner.y, outer.cx, outer.cy, SWP_NOZORDER | SWP_NOACTIVATE);
    show_default_printer();
}

MainWindow::~MainWindow() { destroy(); }

void MainWindow::create_controls() {
    title_panel_ = create_bevel_panel(handle(), ids::title_panel, Bevel::Raised, Bevel::Lowered);
    close_label_ = create_child(title_panel_, L"STATIC", kCloseLabelText, SS_LEFT | SS_NOTIFY, ids::close_label);
    title_label_ = create_child(title_panel_, L"STATIC", kTitleText, SS_LEFT, ids::title_label);
    print_button_ =
        create_child(title_panel_, L"BUTTON", kPrintButtonText, BS_PUSHBUTTON | WS_TABSTOP, ids::print_button);
    progress_.create(title_panel_, ids::progress_bar, ids::progress_text);

    folder_panel_ = create_bevel_panel(handle(), ids::folder_panel, Bevel::Raised, Bevel::None);
    folder_label_ = create_child(folder_panel_, L"STATIC", kFolderLabelText, SS_LEFT, ids::folder_label);
    document_folder_edit_ =
        create_child(folder_panel_, L"EDIT", L"", ES_LEFT | ES_AUTOHSCROLL | ES_READONLY | WS_TABSTOP,
                     ids::document_folder_edit, WS_EX_CLIENTEDGE);
    selection_menu_button_ = create_child(folder_panel_, L"BUTTON", kSelectionMenuButtonText,
                                          BS_PUSHBUTTON | WS_TABSTOP, ids::selection_menu_button);

    print_list_view_.create(handle(), ids::print_list, kPrintListName);

    // The user's first task is in the list; the label is reached with Escape, as its click does.
    focus_ = win32::remembered_focus(print_list_view_.handle());
    win32::show_focus_cues(handle());
    name_close_label_for_screen_readers(close_label_);
}

void MainWindow::create_selection_menu() {
    selection_menu_.reset(::CreatePopupMenu());
    if (!selection_menu_) win32::throw_last_error(L"无法创建选择菜单。");
    ::AppendMenuW(selection_menu_.get(), MF_STRING, ids::select_all_command, kSelectAllText);
    ::AppendMenuW(selection_menu_.get(), MF_STRING, ids::select_none_command, kSelectNoneText);
    ::AppendMenuW(selection_menu_.get(), MF_STRING, ids::invert_selection_command, kInvertSelectionText);
    ::AppendMenuW(selection_menu_.get(), MF_SEPARATOR, 0, nullptr);
    ::AppendMenuW(selection_menu_.get(), MF_STRING, ids::reset_copies_command, kResetCopiesText);
}

void MainWindow::apply_dpi(UINT dpi) {
    dpi_ = dpi;
    icons_.apply(handle(), dpi);
    form_font_ = create_font(kSongTi, 12, dpi);
    close_label_font_ = create_font(L"Tahoma", 32, dpi);
    title_font_ = create_font(kSongTi, 17, dpi);
    edit_font_ = create_font(kSongTi, 15, dpi);
    list_font_ = create_font(kSongTi, 15, dpi);
    set_font(close_label_, close_label_font_);
    set_font(title_label_, title_font_);
    set_font(print_button_, form_font_);
    progress_.set_font(form_font_.get());
    set_font(folder_label_, form_font_);
    set_font(document_folder_edit_, edit_font_);
    set_font(selection_menu_button_, form_font_);
    print_list_view_.set_font(list_font_.get());
    layout();
}

void MainWindow::layout() {
    if (!print_list_view_.handle()) return;
    RECT client;
    ::GetClientRect(handle(), &client);
    const int width = client.right;
    const int title_panel_height = scale(kTitlePanelHeight, dpi_);
    const int folder_panel_height = scale(kFolderPanelHeight, dpi_);
    place(title_panel_, {0, 0, width, title_panel_height});
    place(folder_panel_, {0, title_panel_height, width, title_panel_height + folder_panel_height});
    const int list_top = title_panel_height + folder_panel_height;
    place(print_list_view_.handle(), {0, list_top, width, std::max<int>(client.bottom, list_top)});

    const auto anchored = [&](const DesignRect& design, Anchor anchor) {
        return anchored_rect(design, anchor, kClientWidth, width, dpi_);
    };
    place(close_label_, anchored(kCloseLabel, Anchor::Left));
    place(title_label_, anchored(kTitleLabel, Anchor::Left));
    const RECT print_button = anchored(kPrintButton, Anchor::Right);
    place(print_button_, print_button);
    progress_.place({scale(kProgressLeft, dpi_), 0, print_button.left - scale(kProgressGap, dpi_), title_panel_height},
                    dpi_);
    const SIZE folder_label = win32::text_size(folder_label_, form_font_.get());
    const int folder_label_left = scale(kFolderLabelLeft, dpi_);
    const int folder_label_top = scale(kFolderLabelTop, dpi_);
    place(folder_label_, {folder_label_left, folder_label_top, folder_label_left + folder_label.cx,
                          folder_label_top + folder_label.cy});
    place(document_folder_edit_, anchored(kDocumentFolderEdit, Anchor::LeftAndRight));
    place(selection_menu_button_, anchored(kSelectionMenuButton, Anchor::Right));
}

void MainWindow::show() {
    ::ShowWindow(handle(), SW_SHOWNORMAL);
    ::UpdateWindow(handle());
}

void MainWindow::close() { command(WindowCommand::Close); }

int MainWindow::print_button_tag() const { return static_cast<int>(::GetWindowLongPtrW(print_button_, GWLP_USERDATA)); }

void MainWindow::set_automatic_run_timer(bool enabled) {
    if (!enabled) {
        ::KillTimer(handle(), ids::automatic_run_timer);
        return;
    }
    if (!::SetTimer(handle(), ids::automatic_run_timer, kAutomaticRunDelayMs, nullptr))
        win32::throw_last_error(L"无法启动自动打印的计时器。");
}

// ---- events

void MainWindow::reset_start_up_state() {
    first_activation_ = true;
    office_used_ = false;
    document_folder_.clear();
    temp_folder_ = win32::temporary_folder();
    page_size_mm_ = {210, 297};
}

void MainWindow::on_activate() {
    if (!first_activation_) return;
    // Cleared first: whatever happens below, the hand-off files are read once only.
    first_activation_ = false;
    HandoffLoad load = load_handoff_files(TemporaryFolderFiles(temp_folder_));
    const std::exception_ptr error = load.error;
    {
        const RedrawPaused paused(handle());
        apply_handoff(std::move(load));
    }
    if (error) std::rethrow_exception(error);
}

void MainWindow::on_print() { command(WindowCommand::Print); }

void MainWindow::on_automatic_run_timer() {
    set_automatic_run_timer(false);
    command(WindowCommand::AutomaticRunTimer);
}

// ---- the one place where the state decides

void MainWindow::command(WindowCommand command) { apply(state_.on(command)); }

void MainWindow::apply(CommandEffect effect) {
    switch (effect) {
        case CommandEffect::None:
        case CommandEffect::Allow: return;
        case CommandEffect::ArmAutomaticRun: arm_automatic_run(); return;
        case CommandEffect::AskToStart: ask_and_start_run(); return;
        case CommandEffect::StartRun: start_run(); return;
        case CommandEffect::StartAutomaticRun: start_automatic_run(); return;
        case CommandEffect::StopRun: stop_print_run(); return;
        case CommandEffect::ShutDownOffice: start_office_shutdown(); return;
        // A list shown from the icon went with the run; the icon keeps the notice.
        case CommandEffect::WaitForNotice: ::ShowWindow(handle(), SW_HIDE); return;
        case CommandEffect::Destroy: destroy_now(); return;
    }
}

class MainWindow::ModalScope {
public:
    explicit ModalScope(MainWindow& window) : window_(window) { ++window_.open_modals_; }
    ModalScope(const ModalScope&) = delete;
    ModalScope& operator=(const ModalScope&) = delete;
    ~ModalScope() {
        if (--window_.open_modals_ == 0 && std::exchange(window_.destroy_after_modal_, false)) window_.destroy_now();
    }

private:
    MainWindow& window_;
};

void MainWindow::ask_and_start_run() {
    show_default_printer();  // the question is about this printer
    bool confirmed = false;
    {
        const ModalScope modal(*this);
        confirmed = win32::ask_warning_yes_no(handle(), kPrintConfirmation);
    }
    command(confirmed ? WindowCommand::Confirmed : WindowCommand::Declined);
}

// Unattended: hidden, with the icon, asking nothing; the timer has nothing left to do.
void MainWindow::start_automatic_run() {
    set_automatic_run_timer(false);
    ::ShowWindow(handle(), SW_HIDE);
    run_icon_.show(handle(), record_.path());
    start_run();
}

// The run works on the list as it was when it started: the marks and copies may be changed
// while it runs, and the texts it reads stay where they are. Everything the printing thread uses
// of this window lives until the run reports done, and the window is not destroyed before.
void MainWindow::start_run() {
    office_used_ = true;
    set_print_button_text(kStopPrintButtonText);
    auto entries = std::make_shared<const PrintList>(print_list_);
    const RunView::Parts parts{handle(), print_list_view_, progress_, taskbar_, record_, run_icon_};
    const HWND window = handle();
    const bool automatic = state_.automatic();
    const PageSizeMm page = page_size_mm_;
    std::u16string document_folder = win32::u16(document_folder_);
    auto work = [this, parts, window, automatic, page, entries, document_folder](PrintingThread& thread) {
        RunView view(
            parts, [&thread](std::function<void()> progress) { thread.show(std::move(progress)); }, *entries,
            document_folder, automatic);
        // Nobody is there to answer a question in an automatic run: its record and notice say it.
        SystemPrintTarget target(window, page, excel_,
                                 automatic ? PictureFailureMessage::NotShown : PictureFailureMessage::Shown,
                                 {&thread.stop(), &view});
        target.show_picture_failure_with([this, &thread, window] {
            thread.ask_window([this, window] {
                const ModalScope modal(*this);
                win32::show_information(window, kPictureFailureMessage);
            });
        });
        try {
            run_print_list(*entries, document_folder, target, view, thread.stop());
        } catch (const std::exception& error) {
            view.run_failed(win32::u16(win32::from_utf8(error.what())));
            throw;
        }
    };
    try {
        printing_ = std::make_unique<PrintingThread>(reports_, std::move(work),
                                                     [this](std::exception_ptr error) { run_done(error); });
    } catch (...) {
        run_done(std::current_exception());
    }
}

void MainWindow::run_done(const std::exception_ptr& error) {
    printing_.reset();  // the thread has nothing left to do
    set_print_button_text(kPrintButtonText);
    // An error that ended an automatic run is in its record and notice, and the tool closes all
    // the same.
    if (error) report_failed(error);
    command(WindowCommand::RunEnded);
}

// Nobody is there in an automatic run to click a box away.
void MainWindow::report_failed(const std::exception_ptr& error) {
    if (state_.automatic()) return;
    const ModalScope modal(*this);
    win32::report_exception(handle(), error);
}

// The Office shutdown: only after a confirmed run, and it never keeps the window open.
void MainWindow::start_office_shutdown() {
    if (!office_used_) {
        command(WindowCommand::ShutdownEnded);
        return;
    }
    auto work = [this](PrintingThread&) {
        record_.office_shutdown(quit_running_word());
        record_.office_shutdown(excel_.quit());
    };
    try {
        printing_ = std::make_unique<PrintingThread>(reports_, std::move(work), [this](std::exception_ptr) {
            printing_.reset();
            command(WindowCommand::ShutdownEnded);
        });
    } catch (...) {
        command(WindowCommand::ShutdownEnded);  // no thread for it: closed without it
    }
}

// The window is freed when it closes; that ends the program.
void MainWindow::destroy_now() {
    if (open_modals_ > 0) {
        destroy_after_modal_ = true;
        return;
    }
    if (handle()) ::DestroyWindow(handle());
}

// A stop does not wait for an Office call that hangs: that call is given up at its notice.
void MainWindow::stop_print_run() {
    if (printing_) printing_->request_stop();
}

void MainWindow::set_print_button_text(const wchar_t* text) { ::SetWindowTextW(print_button_, text); }

// Asked for from the notification icon: the list with its outcomes, for as long as the run lasts.
void MainWindow::show_print_list_during_run() {
    ::ShowWindow(handle(), SW_SHOW);
    ::SetForegroundWindow(handle());
}

// In the progress area while no run uses it.
void MainWindow::show_default_printer() {
    if (!state_.run_in_progress()) progress_.show_note(default_printer_line());
}

void MainWindow::on_selection_menu_button() {
    if (!selection_may_change()) return;
    const RECT window = window_rect(handle());
    RECT button = window_rect(selection_menu_button_);
    ::MapWindowPoints(HWND_DESKTOP, folder_panel_, reinterpret_cast<POINT*>(&button), 2);
    const RECT title_panel = window_rect(title_panel_);
    const int x = window.left + button.left;
    const int y = window.top + 2 * (title_panel.bottom - title_panel.top);
    ::TrackPopupMenu(selection_menu_.get(), TPM_LEFTALIGN | TPM_TOPALIGN | TPM_LEFTBUTTON, x, y, 0, handle(), nullptr);
}

void MainWindow::on_close_label() { close(); }

bool MainWindow::selection_may_change() { return state_.on(WindowCommand::EditSelection) == CommandEffect::Allow; }

void MainWindow::change_checks(void (*change)(PrintList& list)) {
    if (!selection_may_change()) return;
    change(print_list_);
    print_list_view_.refresh();
}

void MainWindow::on_select_all() { change_checks(check_all); }
void MainWindow::on_select_none() { change_checks(uncheck_all); }
void MainWindow::on_invert_selection() { change_checks(invert_checks); }

void MainWindow::on_reset_copies() {
    if (!selection_may_change()) return;
    int count = 1;
    bool answered = false;
    {
        const ModalScope modal(*this);
        answered = ask_copies(handle(), kCopiesPrompt, count);
    }
    // Closing may have begun while the dialog was open.
    if (answered && selection_may_change()) reset_copies(count);
}

void MainWindow::reset_copies(int count) {
    set_copies_of_checked(print_list_, count);
    print_list_view_.refresh();
}

// ---- hand-off loading

void MainWindow::apply_handoff(HandoffLoad load) {
    const HandoffSettings& settings = load.settings;
    if (settings.document_folder) {
        document_folder_ = win32::wide(*settings.document_folder);
        ::SetWindowTextW(document_folder_edit_, document_folder_.c_str());
    }
    move_to_handed_over_bounds(settings);
    if (settings.page_width_mm) page_size_mm_.width = *settings.page_width_mm;
    if (settings.page_height_mm) page_size_mm_.height = *settings.page_height_mm;
    if (!load.kind || load.error) return;
    append_entries(std::move(load.entries));
    if (load.automatic_run) command(WindowCommand::AutomaticRunArmed);
}

// Positions and sizes from the hand-off file are screen pixels of the outer window, as they are;
// the window moves once for all of them, and only onto a monitor when they lie on none.
void MainWindow::move_to_handed_over_bounds(const HandoffSettings& settings) {
    if (!settings.left && !settings.top && !settings.width && !settings.height) return;
    const RECT now = window_rect(handle());
    const WindowBounds current{now.left, now.top, now.right - now.left, now.bottom - now.top};
    const WindowBounds wanted =
        handed_over_bounds(current, settings.left, settings.top, settings.width, settings.height);
    const WindowBounds bounds = onto_a_monitor(wanted, monitor_work_areas());
    ::SetWindowPos(handle(), nullptr, bounds.left, bounds.top, bounds.width, bounds.height,
                   SWP_NOZORDER | SWP_NOACTIVATE);
}

void MainWindow::append_entries(PrintList entries) {
    print_list_.append(std::move(entries));
    print_list_view_.reload();
}

void MainWindow::arm_automatic_run() {
    ::SetWindowLongPtrW(print_button_, GWLP_USERDATA, kAutomaticRunTag);
    set_automatic_run_timer(true);
}

// ---- messages

LRESULT MainWindow::handle_message(UINT message, WPARAM wparam, LPARAM lparam) {
    if (const auto handled = run_icon_.on_message(message, wparam, lparam)) return *handled;
    switch (message) {
        case kPrintingReportMessage: reports_.deliver(); return 0;
        case WM_SIZE: layout(); return 0;
        case WM_ACTIVATE: {
            if (LOWORD(wparam) == WA_INACTIVE) focus_.remember(handle());
            // The system's activation (the focus) comes first, also when loading fails.
            const LRESULT result = default_procedure(message, wparam, lparam);
            if (LOWORD(wparam) != WA_INACTIVE) {
                focus_.restore(handle(), wparam);
                on_activate();
            }
            return result;
        }
        case WM_SETFOCUS: focus_.restore_from(handle(), reinterpret_cast<HWND>(wparam)); return 0;
        case WM_SYSCOMMAND:
            if ((wparam & 0xFFF0) == SC_MINIMIZE) focus_.remember(handle());
            break;
        case WM_CHANGEUISTATE:
        case WM_UPDATEUISTATE: return default_procedure(message, win32::without_hiding_focus(wparam), lparam);
        case WM_COMMAND: on_command(LOWORD(wparam), HIWORD(wparam)); return 0;
        case WM_NOTIFY:
            if (auto handled = print_list_view_.on_notify(*reinterpret_cast<NMHDR*>(lparam))) return *handled;
            break;
        case WM_CTLCOLORSTATIC: return on_control_colour(reinterpret_cast<HDC>(wparam), reinterpret_cast<HWND>(lparam));
        case WM_TIMER:
            if (wparam == ids::automatic_run_timer) {
                on_automatic_run_timer();
                return 0;
            }
            break;
        case WM_CLOSE: close(); return 0;
        // A change of the default printer comes as one of these.
        case WM_SETTINGCHANGE:
        case WM_DEVMODECHANGE: show_default_printer(); break;
        default:
            if (message == TaskbarProgress::button_created_message()) {
                taskbar_.on_button_created(handle());
                return 0;
            }
            break;
        case WM_DESTROY: ::PostQuitMessage(0); return 0;
    }
    return default_procedure(message, wparam, lparam);
}

void MainWindow::on_command(int id, int code) {
    switch (id) {
        case ids::print_button:
            if (code == BN_CLICKED) on_print();
            break;
        case ids::selection_menu_button:
            if (code == BN_CLICKED) on_selection_menu_button();
            break;
        case ids::close_label:
            if (code == STN_CLICKED) on_close_label();
            break;
        // Enter and Escape, sent as in a dialog box.
        case IDOK: press_focused_button(); break;
        case IDCANCEL: on_close_label(); break;
        case ids::select_all_command: on_select_all(); break;
        case ids::select_none_command: on_select_none(); break;
        case ids::invert_selection_command: on_invert_selection(); break;
        case ids::reset_copies_command: on_reset_copies(); break;
    }
}

// Enter presses the button that has the focus; elsewhere it does nothing.
void MainWindow::press_focused_button() {
    const HWND focus = ::GetFocus();
    if (focus == print_button_ || focus == selection_menu_button_) on_command(::GetDlgCtrlID(focus), BN_CLICKED);
}

LRESULT MainWindow::on_control_colour(HDC dc, HWND control) {
    if (control == document_folder_edit_) {
        ::SetTextColor(dc, ::GetSysColor(COLOR_INFOTEXT));
        ::SetBkColor(dc, ::GetSysColor(COLOR_INFOBK));
        return reinterpret_cast<LRESULT>(::GetSysColorBrush(COLOR_INFOBK));
    }
    ::SetBkMode(dc, TRANSPARENT);
    return reinterpret_cast<LRESULT>(::GetSysColorBrush(COLOR_BTNFACE));
}

}  // namespace batch_print::ui
