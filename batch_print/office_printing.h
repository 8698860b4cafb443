#pragma once
// Word documents and Excel workbooks printed through Office automation, on the default printer.
// All calls run on the window's thread, in its COM apartment with the program's message filter
// (win32::com_apartment, win32::message_filter_registration). While a call waits for Word or
// Excel, that filter dispatches the window's messages, so handlers may run in the middle of a
// print run: they must not start another run nor destroy what the run is using.
//
// The printing steps raise PrintFailure with Office's own reason; the print run records it.
#include <string>

#include "win32/com_ptr.h"

struct IDispatch;

namespace batch_print {

// Macros never run in the Office instances the tool starts (msoAutomationSecurityForceDisable).
inline constexpr int kForceDisableMacros = 3;

// One Word document through a Word of its own, created for it and quit after it.
class WordAutomation {
public:
    WordAutomation() = default;
    WordAutomation(const WordAutomation&) = delete;
    WordAutomation& operator=(const WordAutomation&) = delete;
    ~WordAutomation() { quit(); }

    // Creates the Word (macros off) and opens the document in it.
    void open_document(const std::wstring& path);
    // One copy; Background false, so it returns once the job is spooled and quit cannot cut it off.
    void print_copy();
    // Quits the Word that open_document created, if any, also after a failure. Failures are swallowed.
    void quit() noexcept;

private:
    win32::com_ptr<IDispatch> application_;
    win32::com_ptr<IDispatch> document_;
};

// The tool's own Excel: a new instance started on the first workbook and kept until Quit.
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
