#pragma once
// Word documents and Excel workbooks printed through Office automation, on the default printer.
// Every call to Office goes through batch_print/office/office_call.h: on the instance's own
// thread, bounded, while the calling thread (the print run's) waits for it.
//
// The printing steps raise PrintFailure with the reason (chosen by error number, else in Office's
// own words); the print run records it; a call past its limit fails with a reason that says so,
// and its office note says whether that Office was ended or left running.
//
// Where Word or Excel is not installed, the WPS Office program that follows its object model
// serves instead (batch_print/office/core/office_servers.h), through the same calls. Whichever
// serves, the tool touches only what is its own (batch_print/office/office_application.h): it
// closes and saves only the files it opened itself, and quits or ends only an instance that it
// started and that nobody took over. A file the user has open already is printed as it stands and
// left open; one with unsaved changes is not printed. An instance of the user's is printed through
// and let go of as it is, with the settings the tool changed put back.
#include <string>

#include "batch_print/office/office_application.h"
#include "batch_print/run/core/run_record_fields.h"

namespace batch_print {

// One Word document through the Word created for it (or a WPS writer), quit after it while it is
// still the tool's own.
class WordAutomation {
public:
    WordAutomation() = default;
    WordAutomation(const WordAutomation&) = delete;
    WordAutomation& operator=(const WordAutomation&) = delete;
    ~WordAutomation() { quit(); }

    // Creates the Word (macros and alerts off) and opens the document in it, read-only; a
    // document the user has open there already is printed as it stands.
    void open_document(const std::wstring& path);
    // One copy; Background false, so it returns once the job is spooled and quit cannot cut it off.
    void print_copy();
    // Closes the document the tool opened without saving it, then quits the Word without saving
    // anything, if it is still the tool's own; else lets go of it as it is. Also after a failure.
    // Failures are swallowed.
    void quit() noexcept;
    // The run whose stop and listener the following calls heed.
    void attend(OfficeAttention attention) noexcept { word_.attend(attention); }

    const OfficeProcess& process() const { return word_.instance().process(); }
    // The program that served the last document where it was not Word ("WPS 文字"), else empty.
    const std::u16string& stand_in_program() const { return stand_in_program_; }
    // How the last document was handled, for the record (PrintTarget::document_remarks).
    const std::u16string& remarks() const { return word_.remarks(); }

private:
    OfficeApplication word_{OfficeProgram::Word};
    OfficeObject document_;
    std::wstring path_;
    std::u16string stand_in_program_;
};

// The tool's own Excel: a new instance started on the first workbook and kept until quit() (or a
// WPS spreadsheet). One that is not, or is no longer, the tool's own is held for one workbook
// only: let go once the workbook is done with, so nothing the tool set stays on it.
class ExcelAutomation {
public:
    ExcelAutomation() = default;
    ExcelAutomation(const ExcelAutomation&) = delete;
    ExcelAutomation& operator=(const ExcelAutomation&) = delete;
    // Lets go of the instance without telling it anything; quit() is what ends it.
    ~ExcelAutomation() { excel_.instance().release(workbook_); }

    // Opens the workbook and binds the workbook Open returned as the one the following steps
    // work on; a workbook the user has open already is bound as it stands.
    void open_workbook(const std::wstring& path);
    void print_out_workbook();
    // Why the bound workbook is not to be saved: the user's, or open only read-only (in use
    // elsewhere); empty when it is saved.
    std::u16string reason_to_leave_unsaved();
    void save_workbook();
    // Closes the workbook the tool opened; the user's stays open.
    void close_workbook();
    // After a failed step, so the workbook is not left open and locked in the hidden Excel.
    void close_workbook_unsaved() noexcept;

    // The Office shutdown's Excel part: quits the instance this object started, if any and if it
    // is still the tool's own, else leaves it; starts none. One that does not answer is ended if
    // it is still the tool's own then.
    OfficeShutdownOutcome quit() noexcept;

    bool started() const { return excel_.created(); }
    // The run whose stop and listener the following calls heed.
    void attend(OfficeAttention attention) noexcept { excel_.attend(attention); }
    const OfficeProcess& process() const { return excel_.instance().process(); }
    // The program that served the last workbook where it was not Excel ("WPS 表格"), else empty.
    const std::u16string& stand_in_program() const { return stand_in_program_; }
    // How the last workbook was handled, for the record (PrintTarget::workbook_remarks).
    const std::u16string& remarks() const { return excel_.remarks(); }

private:
    void open_and_bind(const std::wstring& path);
    const OfficeObject& bound_workbook() const;
    // The bound workbook when the tool opened it; raises for one of the user's.
    const OfficeObject& tools_workbook() const;
    // Once the workbook is done with: an instance that is not the tool's own is let go.
    void done_with_workbook() noexcept;
    // After the Excel was ended or died: the next workbook starts a new one.
    void forget_if_gone() noexcept;
    // One step; opened_file is the file it opens, if it opens one.
    template <typename Step>
    void step(const std::wstring* opened_file, Step body);
    template <typename Step>
    void step(Step body) {
        step(nullptr, body);
    }

    OfficeApplication excel_{OfficeProgram::Excel};
    OfficeObject workbook_;
    std::wstring path_;
    bool users_workbook_ = false;
    std::u16string stand_in_program_;
};

// The Office shutdown's Word part: tells a running Microsoft Word to quit, with whatever
// documents it has open (Word asks about unsaved ones itself); starts none. That Word is the
// user's: one that does not answer within the limit is left alone (the call is walked away
// from). A WPS registered as Word is never quit: the tool's own quit after each document.
OfficeShutdownOutcome quit_running_word() noexcept;

}  // namespace batch_print
