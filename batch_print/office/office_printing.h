#pragma once
// Word documents and Excel workbooks printed through Office automation, on the default printer.
// Every call to Office goes through batch_print/office/office_call.h: on the instance's own
// thread, bounded, while the calling thread (the print run's) waits for it.
//
// The printing steps raise PrintFailure with Office's own reason; the print run records it; a
// call past its limit fails with a reason that says so, and its office note says whether that
// Office was ended or left running.
#include <optional>
#include <string>
#include <vector>

#include "batch_print/office/office_call.h"

namespace batch_print {

// Where Word or Excel is not installed, the WPS Office program that follows its object model
// serves instead (batch_print/core/office_servers.h), through the same calls. A WPS instance that
// the creation attached to and that the user already had (visible, or with documents or
// workbooks open) is printed through: the tool closes only what it opened, puts back the settings
// it changed, never quits it and never ends its process.

// An application setting changed for the tool's work on an instance of the user's, and its value
// before, put back after the work.
struct KeptSetting {
    std::wstring name;
    int value = 0;
    bool boolean = false;
};

// Macros never run in the Office instances the tool starts (msoAutomationSecurityForceDisable).
inline constexpr int kForceDisableMacros = 3;
// Nor do they show alerts (Word's wdAlertsNone; Excel's DisplayAlerts False). None of this is
// set on a Word the tool did not start.
inline constexpr int kWordAlertsNone = 0;

// One Word document through a Word of its own, created for it and quit after it (or a WPS writer).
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
    // The run whose stop and listener the following calls heed.
    void attend(OfficeAttention attention) noexcept { office_.attend(attention); }

    const OfficeProcess& process() const { return office_.process(); }
    // The program that served the last document where it was not Word ("WPS 文字"), else empty.
    const std::u16string& stand_in_program() const { return stand_in_program_; }
    // Whether that program was the user's own instance.
    bool users_instance() const { return users_instance_; }

private:
    OfficeInstance office_{L"Word"};
    OfficeObject application_;
    OfficeObject document_;
    std::u16string stand_in_program_;
    bool users_instance_ = false;
    std::vector<KeptSetting> kept_;
};

// The tool's own Excel: a new instance started on the first workbook and kept until quit() (or a
// WPS spreadsheet). A WPS spreadsheet of the user's is held for one workbook only: let go once
// the workbook is closed, so nothing the tool set stays on it.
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
    // The run whose stop and listener the following calls heed.
    void attend(OfficeAttention attention) noexcept { office_.attend(attention); }
    const OfficeProcess& process() const { return office_.process(); }
    // The program that served the last workbook where it was not Excel ("WPS 表格"), else empty.
    const std::u16string& stand_in_program() const { return stand_in_program_; }
    bool users_instance() const { return users_instance_; }

private:
    // After the workbook of a user's instance was closed: the settings put back, the instance let go.
    void leave_users_instance() noexcept;
    void open_and_bind(const std::wstring& path);
    const OfficeObject& bound_workbook() const;
    // After the Excel was ended or died: the next workbook starts a new one.
    void forget_if_gone() noexcept;
    // One step; opened_file is the file it opens, if it opens one.
    template <typename Step>
    void step(const std::wstring* opened_file, Step body);
    template <typename Step>
    void step(Step body) {
        step(nullptr, body);
    }

    OfficeInstance office_{L"Excel"};
    OfficeObject application_;
    OfficeObject workbook_;
    std::u16string stand_in_program_;
    bool users_instance_ = false;
    std::vector<KeptSetting> kept_;
};

// The Office shutdown's Word part: tells a running Word to quit, with whatever documents it has
// open; starts none. That Word is the user's: one that does not answer within the limit is left
// alone (the call is walked away from). Returns why the quit failed, if it did.
std::optional<std::u16string> quit_running_word() noexcept;

}  // namespace batch_print
