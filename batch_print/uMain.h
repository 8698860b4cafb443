#pragma once
// Gravelin's main window: the document folder, the print list with its check marks, the print
// button and the selection menu. It loads the hand-off files at its first activation.
#include <windows.h>

#include <optional>
#include <string>

#include "batch_print/check_list.h"
#include "batch_print/core/handoff_settings.h"
#include "batch_print/core/print_list.h"
#include "batch_print/office_printing.h"
#include "win32/unique_handle.h"

class TfrmMain : private batch_print::HandoffTarget {
public:
    static constexpr UINT kTimerAutoPrintInterval = 200;
    static constexpr int kAutomaticTag = 100;

    // Creates the window hidden, centred on the screen at its design size (FormCreate).
    explicit TfrmMain(HINSTANCE instance);
    TfrmMain(const TfrmMain&) = delete;
    TfrmMain& operator=(const TfrmMain&) = delete;
    ~TfrmMain() override;

    void Show();
    // Asks the close query, then destroys the window, which ends the message loop.
    void Close();

    HWND handle() const { return window_; }
    const batch_print::PrintList& print_list() const { return ListFiles_items; }
    // cmdPrint's tag: 0, or 100 in an automatic run. Kept as the button's GWLP_USERDATA.
    int cmdPrintTag() const;

    // Events
    void FormCreate();
    void FormActivate();
    void FormCloseQuery(bool& CanClose);
    void FormClose();
    void cmdPrintClick();
    void TimerAutoPrintTimer();
    void Button3Click();
    void Label1Click();
    void N1Click();
    void N2Click();
    void N3Click();
    void N5Click();

    // Set copies of checked entries, on the list and on screen.
    void ResetCopies(int count);

private:
    static LRESULT CALLBACK window_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
    LRESULT handle_message(UINT message, WPARAM wparam, LPARAM lparam);
    void on_command(int id, int code);
    LRESULT on_control_colour(HDC dc, HWND control);
    void create_controls();
    void create_popup_menu();
    void apply_dpi(UINT dpi);
    void layout();
    void set_cmdPrintTag(int tag);
    void set_TimerAutoPrint_enabled(bool enabled);
    void move_to_handed_over_bounds();

    // batch_print::HandoffTarget
    bool Exists(std::u16string_view file) override;
    std::vector<std::u16string> ReadLines(std::u16string_view file) override;
    void Delete(std::u16string_view file) override;
    void AppendEntries(batch_print::PrintList entries) override;
    void ArmAutomaticRun() override;
    void SetDocPath(const std::u16string& path) override;
    void SetLeft(int left) override;
    void SetTop(int top) override;
    void SetWidth(int width) override;
    void SetHeight(int height) override;
    void SetPageWidth(int millimetres) override;
    void SetPageHeight(int millimetres) override;

    // Position and size from the hand-off file, collected line by line and applied at once.
    std::optional<RECT> handed_over_bounds_;

    HINSTANCE instance_;
    HWND window_ = nullptr;
    UINT dpi_ = 96;

    HWND Panel1 = nullptr;
    HWND Label1 = nullptr;
    HWND Label3 = nullptr;
    HWND cmdPrint = nullptr;
    HWND Panel2 = nullptr;
    HWND Label2 = nullptr;
    HWND EditSouPath = nullptr;
    HWND Button3 = nullptr;
    batch_print::PrintList ListFiles_items;
    batch_print::CheckList ListFiles{ListFiles_items};
    win32::unique_hmenu PopupMenu1;

    win32::unique_hfont form_font_;
    win32::unique_hfont label1_font_;
    win32::unique_hfont label3_font_;
    win32::unique_hfont edit_font_;
    win32::unique_hfont list_font_;

    // Start-up state
    bool IsFirstAct = true;
    bool HasPrint = false;
    std::wstring DocPath;
    std::wstring TmpFilePath;
    int DefaultPageWidth = 210;
    int DefaultPageHeight = 297;

    // The tool's own Excel, started by the first workbook and kept until the Office shutdown.
    batch_print::ExcelAutomation ExcelApplication;
    bool print_run_in_progress_ = false;
    bool close_requested_ = false;
};
