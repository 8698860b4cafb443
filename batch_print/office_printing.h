#pragma once
// Word documents and Excel workbooks printed through Office automation, on the default printer.
// All calls run on the window's thread, in its COM apartment with the program's message filter
// (win32::com_apartment, win32::message_filter_registration). While a call waits for Word or
// Excel, that filter dispatches the window's messages, so handlers may run in the middle of a
// print run: they must not start another run nor destroy what the run is using.
#include <string>

#include "win32/com_ptr.h"

struct IDispatch;

namespace batch_print {

// Macros never run in the Office instances the tool starts (msoAutomationSecurityForceDisable).
inline constexpr int kForceDisableMacros = 3;

// One Word document copies times, through a Word of its own that is quit afterwards, also after
// a failure. Every failure is swallowed: nothing is reported.
void print_word_document(const std::wstring& path, int copies) noexcept;

// The tool's own Excel: a new instance started on the first workbook and kept until Quit.
// The workbook steps raise on failure; the print run absorbs that.
class ExcelAutomation {
public:
    ExcelAutomation() = default;
    ExcelAutomation(const ExcelAutomation&) = delete;
    ExcelAutomation& operator=(const ExcelAutomation&) = delete;
    // Lets go of the instance without telling it anything; Quit is what ends it.
    ~ExcelAutomation() = default;

    // Opens the workbook and binds it as the one the following steps work on.
    void open_workbook(const std::wstring& path);
    void print_out_workbook();
    void save_workbook();
    void close_workbook();
    // After a failed step, so the workbook is not left open and locked in the hidden Excel.
    void close_workbook_unsaved() noexcept;

    // The Office shutdown's Excel part: quits the instance this object started, if any;
    // starts none. Failures are swallowed.
    void Quit() noexcept;

    bool started() const { return static_cast<bool>(application_); }

private:
    IDispatch* bound_workbook() const;

    win32::com_ptr<IDispatch> application_;
    win32::com_ptr<IDispatch> workbook_;
};

// The Office shutdown's Word part: tells a running Word to quit, with whatever documents it has
// open; starts none. Failures are swallowed.
void quit_running_word() noexcept;

}  // namespace batch_print
