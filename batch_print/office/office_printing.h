#pragma once
// Word documents and Excel workbooks printed through Office automation, on the default printer.
// Each Office instance is called from a thread of its own (a COM apartment with the program's
// message filter), while the window's thread waits for the call and dispatches its messages, so
// handlers may run in the middle of a print run: they must not start another run nor destroy
// what the run is using.
//
// The printing steps raise PrintFailure with Office's own reason; the print run records it.
#include <optional>
#include <string>

#include "batch_print/office/office_process.h"
#include "win32/com_ptr.h"

struct IDispatch;

namespace batch_print {

// Every call to Word or Excel is bounded (batch_print/core/office_call_limits.h, scaled by the
// environment variable GRAVELIN_OFFICE_TIMEOUT_SCALE): when one has not returned in time, the
// Office process that the tool created for it is ended (never a Word or Excel of the user's),
// and the step fails with a reason that says so. When that process is not known (a launcher
// started Office), the window's thread walks away from the call: that Office is left running,
// with the thread that waits for its answer, until it ends or the program does; the failure's
// office note says which way it went.

// Told, on the window's thread, when a call has waited 5 s for "Word" or "Excel".
class OfficeWaitListener {
public:
    virtual ~OfficeWaitListener() = default;
    virtual void waiting_for(const wchar_t* program) = 0;
};

// The listener of this thread's Office calls (nullptr: none). The waiting Office's own visible
// window, if it has one, is brought to the front once as well.
void set_office_wait_listener(OfficeWaitListener* listener);

// For a stop button: gives up the Office call that this thread waits for, and ends the tool's
// Office process behind it, once the call has waited past the notice (at once when the listener
// was told already). A call that returns before its notice is left to finish.
void cancel_waiting_office_call() noexcept;

// Macros never run in the Office instances the tool starts (msoAutomationSecurityForceDisable).
inline constexpr int kForceDisableMacros = 3;
// Nor do they show alerts (Word's wdAlertsNone; Excel's DisplayAlerts False). None of this is
// set on a Word the tool did not start.
inline constexpr int kWordAlertsNone = 0;

// One Word document through a Word of its own, created for it and quit after it.
class WordAutomation {
public:
    WordAutomation() = default;
    WordAutomation(const WordAutomation&) = delete;
    WordAutomation& operator=(const WordAutomation&) = delete;
    ~WordAutomation() { quit(); }

    // Creates the Word (macros and alerts off) and opens the document in it, read-only.
    void open_document(const std::wstring& path);
    // One copy; Background false, so it returns once the job is spooled and quit cannot cut it off.
    void print_copy();
    // Quits the Word that open_document created, if any, also after a failure. Failures are swallowed.
    void quit() noexcept;

    const OfficeProcess& process() const { return process_; }

private:
    win32::com_ptr<IDispatch> application_;
    win32::com_ptr<IDispatch> document_;
    OfficeProcess process_;
};

// The tool's own Excel: a new instance started on the first workbook and kept until quit().
class ExcelAutomation {
public:
    ExcelAutomation() = default;
    ExcelAutomation(const ExcelAutomation&) = delete;
    ExcelAutomation& operator=(const ExcelAutomation&) = delete;
    // Lets go of the instance without telling it anything; quit() is what ends it.
    ~ExcelAutomation();

    // Opens the workbook and binds it as the one the following steps work on.
    void open_workbook(const std::wstring& path);
    void print_out_workbook();
    // Whether Excel could open the bound workbook only read-only (in use elsewhere).
    bool workbook_read_only();
    void save_workbook();
    void close_workbook();
    // After a failed step, so the workbook is not left open and locked in the hidden Excel.
    void close_workbook_unsaved() noexcept;

    // The Office shutdown's Excel part: quits the instance this object started, if any;
    // starts none. One that does not answer is ended. Returns why the quit failed, if it did.
    std::optional<std::u16string> quit() noexcept;

    bool started() const { return static_cast<bool>(application_); }
    const OfficeProcess& process() const { return process_; }

private:
    IDispatch* bound_workbook() const;
    // After the Excel was ended or died: the next workbook starts a new one.
    void forget_if_gone() noexcept;
    // One step; opened_file is the file it opens, if it opens one.
    template <typename Step>
    void step(const std::wstring* opened_file, Step body);
    template <typename Step>
    void step(Step body) {
        step(nullptr, body);
    }

    win32::com_ptr<IDispatch> application_;
    win32::com_ptr<IDispatch> workbook_;
    OfficeProcess process_;
};

// The Office shutdown's Word part: tells a running Word to quit, with whatever documents it has
// open; starts none. That Word is the user's: one that does not answer within the limit is left
// alone (the call is made on a thread of its own and abandoned). Returns why the quit failed, if
// it did.
std::optional<std::u16string> quit_running_word() noexcept;

}  // namespace batch_print
