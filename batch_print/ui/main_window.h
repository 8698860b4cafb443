#pragma once
// Gravelin's main window: the document folder, the print list with its check marks, the print
// button and the selection menu. It loads the hand-off files at its first activation.
#include <windows.h>

#include <exception>
#include <memory>
#include <optional>
#include <string>

#include "batch_print/handoff/core/handoff_settings.h"
#include "batch_print/list/core/print_list.h"
#include "batch_print/office/office_printing.h"
#include "batch_print/picture/picture_printing.h"
#include "batch_print/run/core/print_run.h"
#include "batch_print/run/printing_thread.h"
#include "batch_print/run/run_record_writer.h"
#include "batch_print/ui/check_list.h"
#include "batch_print/ui/core/main_window_state.h"
#include "batch_print/ui/notification_icon.h"
#include "batch_print/ui/run_progress_panel.h"
#include "batch_print/ui/taskbar_progress.h"
#include "win32/keyboard_focus.h"
#include "win32/program_icon.h"
#include "win32/unique_handle.h"
#include "win32/window_base.h"

namespace batch_print::ui {

class MainWindow : public win32::window_base<MainWindow> {
public:
    static constexpr UINT kAutomaticRunDelayMs = 200;
    // Delivers what the printing thread reports (PrintingReports).
    static constexpr UINT kPrintingReportMessage = WM_APP + 2;

    // Creates the window hidden, centred on the screen at its design size .
    MainWindow();
    MainWindow(const MainWindow&) = delete;
    MainWindow& operator=(const MainWindow&) = delete;
    ~MainWindow();

    void show();
    // Closes as the close label does: a run is stopped first, the Office shutdown runs on the
    // printing thread, and the window is destroyed once it is over, which ends the message loop.
    void close();

    const PrintList& print_list() const { return print_list_; }
    // The print button's tag as other programs see it: 0, or kAutomaticRunTag in an automatic run.
    int print_button_tag() const;

    // Events
    void reset_start_up_state();
    void on_activate();
    void on_print();
    void on_automatic_run_timer();
    void on_selection_menu_button();
    void on_close_label();
    void on_select_all();
    void on_select_none();
    void on_invert_selection();
    void on_reset_copies();

    // Set copies of checked entries, on the list and on screen.
    void reset_copies(int count);

private:
    friend window_base;
    LRESULT handle_message(UINT message, WPARAM wparam, LPARAM lparam);
    void on_command(int id, int code);
    LRESULT on_control_colour(HDC dc, HWND control);
    void press_focused_button();
    void create_controls();
    void create_selection_menu();
    void on_dpi_changed(UINT dpi) { apply_dpi(dpi); }
    void apply_dpi(UINT dpi);
    void layout();
    void set_automatic_run_timer(bool enabled);
    // What converted before a failing line is applied as well; the error is left to the caller.
    void apply_handoff(HandoffLoad load);
    void move_to_handed_over_bounds(const HandoffSettings& settings);
    void append_entries(PrintList entries);
    void arm_automatic_run();

    // What the state allows the command to do now, done.
    void command(WindowCommand command);
    void apply(CommandEffect effect);
    void ask_and_start_run();
    void start_automatic_run();
    void start_run();
    void run_done(const std::exception_ptr& error);
    // What the window shows of a run raised: the standard error report where a user is there.
    void report_failed(const std::exception_ptr& error);
    void start_office_shutdown();
    void destroy_now();
    void stop_print_run();
    bool selection_may_change();
    // The marks changed as `change` changes them, where the selection may change now.
    void change_checks(void (*change)(PrintList& list));
    void show_print_list_during_run();
    void show_default_printer();
    void set_print_button_text(const wchar_t* text);
    // A modal box or dialog of this window runs its own loop: the window is not destroyed under it.
    class ModalScope;

    UINT dpi_ = 96;

    HWND title_panel_ = nullptr;
    HWND close_label_ = nullptr;
    HWND title_label_ = nullptr;
    HWND print_button_ = nullptr;
    HWND folder_panel_ = nullptr;
    HWND folder_label_ = nullptr;
    HWND document_folder_edit_ = nullptr;
    HWND selection_menu_button_ = nullptr;
    PrintList print_list_;
    CheckList print_list_view_{print_list_};
    win32::unique_hmenu selection_menu_;
    win32::remembered_focus focus_;

    win32::window_icons icons_;
    win32::unique_hfont form_font_;
    win32::unique_hfont close_label_font_;
    win32::unique_hfont title_font_;
    win32::unique_hfont edit_font_;
    win32::unique_hfont list_font_;

    // Start-up state
    bool first_activation_ = true;
    bool office_used_ = false;
    std::wstring document_folder_;
    std::wstring temp_folder_;
    // The page a picture is fitted to, as handed over.
    PageSizeMm page_size_mm_{210, 297};

    // The tool's own Excel, started by the first workbook and kept until the Office shutdown; used
    // by the printing thread only, one run after the other.
    ExcelAutomation excel_;
    MainWindowState state_;
    int open_modals_ = 0;
    bool destroy_after_modal_ = false;
    RunProgressPanel progress_;
    TaskbarProgress taskbar_;
    RunRecordWriter record_;
    // Shown during an automatic run, and until the user has seen its notice.
    NotificationIcon run_icon_{{[this] { command(WindowCommand::Stop); },
                                [this] {
                                    if (state_.on(WindowCommand::ShowList) == CommandEffect::Allow)
                                        show_print_list_during_run();
                                },
                                [this] { command(WindowCommand::NoticeShown); },
                                [this] { command(WindowCommand::NoticeOver); }}};
    // What the printing thread reports, delivered by kPrintingReportMessage.
    PrintingReports reports_{kPrintingReportMessage, [this](const std::exception_ptr& error) { report_failed(error); }};
    // The printing thread, while a run or the Office shutdown goes on. Last, so that it goes first.
    std::unique_ptr<PrintingThread> printing_;
};

}  // namespace batch_print::ui
