#include "batch_print/office/office_printing.h"

#include <exception>
#include <optional>
#include <stdexcept>

#include "batch_print/core/office_failure_reason.h"
#include "batch_print/core/print_failure.h"
#include "win32/com_dispatch.h"
#include "win32/com_error.h"
#include "win32/wide.h"

namespace batch_print {
namespace {

using win32::com_argument;
using win32::omitted;

bool is_server_gone(HRESULT result) {
    switch (static_cast<unsigned long>(result)) {
        case 0x80010007:  // RPC_E_SERVER_DIED
        case 0x80010012:  // RPC_E_SERVER_DIED_DNE
        case 0x80010108:  // RPC_E_DISCONNECTED
        case 0x800401FD:  // CO_E_OBJNOTCONNECTED
        case 0x800706BA:  // RPC_S_SERVER_UNAVAILABLE
        case 0x800706BE:  // RPC_S_CALL_FAILED
        case 0x800706BF:  // RPC_S_CALL_FAILED_DNE
            return true;
        default: return false;
    }
}

bool is_missing(const std::wstring& path) {
    if (::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES) return false;
    const DWORD error = ::GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

// A step of Office's raises PrintFailure with the reason for what went wrong (by error number,
// else in Office's own words); server_gone tells whether the Office process is no longer there
// to answer. opened_file: the file the step opens, looked at when the step fails.
template <typename Step>
void office_step(OfficeProgram program, const std::wstring* opened_file, bool* server_gone, Step step) {
    try {
        step();
    } catch (const OfficeNotAnswering& error) {
        if (server_gone) *server_gone = true;
        throw PrintFailure(error.reason(), error.office_note());
    } catch (const win32::com_error& error) {
        if (server_gone) *server_gone = is_server_gone(error.result());
        const std::u16string own_reason = win32::u16(error.reason());
        throw PrintFailure(office_failure_reason({program, static_cast<std::uint32_t>(error.result()), own_reason,
                                                  opened_file && is_missing(*opened_file)}));
    } catch (const std::exception& error) {
        throw PrintFailure(win32::u16(win32::from_utf8(error.what())));
    }
}

template <typename Step>
void office_step(OfficeProgram program, Step step) {
    office_step(program, nullptr, nullptr, step);
}

// Why a step of the Office shutdown failed, in the words of the system that failed; nothing
// when it did not.
template <typename Step>
std::optional<std::u16string> shutdown_failure(OfficeProgram program, Step step) noexcept {
    try {
        office_step(program, step);
        return std::nullopt;
    } catch (const PrintFailure& failure) {
        return failure.reason();
    } catch (...) {
        return u"未知错误";
    }
}

// The Open call opened a workbook but the step after it failed: close it unsaved.
void close_unsaved(OfficeInstance& excel, const OfficeObject& workbook) noexcept {
    try {
        excel.call(
            OfficeCall::Other,
            [](const InOffice& here, const OfficeObject& book) {
                win32::call_method(book.get(here), L"Close", {false}, {}, 0);
            },
            workbook);
    } catch (...) {
        // Cleanup after the failure the caller reports; a second failure would add nothing to it.
    }
}

// Given as the password to open, so that a protected file fails at once instead of asking for
// its password in the invisible Office; a file without one ignores it.
constexpr wchar_t kDummyPassword[] = L"#no-password#";

// Open without a question that nobody could answer: links not updated, the password above, no
// read-only recommendation, no notice when the file is in use, not added to recent files.
OfficeObject open_workbook_in(OfficeInstance& office, const OfficeObject& excel, const std::wstring& path) {
    const OfficeObject workbooks = office.call(
        OfficeCall::Other,
        [](const InOffice& here, const OfficeObject& application) {
            return win32::get_object_property(application.get(here), L"Workbooks", 0);
        },
        excel);
    return office.call(
        OfficeCall::StartOrOpen,
        [](const InOffice& here, const OfficeObject& books, const std::wstring& file) {
            const win32::null_t null = win32::null_value;
            constexpr int kDoNotUpdateLinks = 0;
            // Filename, UpdateLinks, ReadOnly, Format, Password, WriteResPassword,
            // IgnoreReadOnlyRecommended, Origin, Delimiter, Editable, Notify, Converter, AddToMru,
            // Local, CorruptLoad.
            const win32::unique_variant result =
                win32::call_method(books.get(here), L"Open",
                                   {std::wstring_view(file), kDoNotUpdateLinks, null, null, kDummyPassword, null, true,
                                    null, null, null, false, null, false, 0, 0},
                                   {}, 0);
            return result.get().vt == VT_DISPATCH ? win32::object_of(result, L"Open") : win32::com_ptr<IDispatch>();
        },
        workbooks, path);
}

// Sets a property of the application (an int or a bool).
template <typename Value>
void put_on(OfficeInstance& office, const OfficeObject& application, const std::wstring& name, Value value) {
    office.call(
        OfficeCall::Other,
        [](const InOffice& here, const OfficeObject& object, const std::wstring& property, Value setting) {
            win32::put_property(object.get(here), property, setting);
        },
        application, name, value);
}

}  // namespace

void WordAutomation::open_document(const std::wstring& path) {
    quit();
    office_step(OfficeProgram::Word, &path, nullptr, [&] {
        application_ = office_.create(L"word.Application");
        put_on(office_, application_, L"AutomationSecurity", kForceDisableMacros);
        put_on(office_, application_, L"DisplayAlerts", kWordAlertsNone);
        const OfficeObject documents = office_.call(
            OfficeCall::Other,
            [](const InOffice& here, const OfficeObject& word) {
                return win32::get_object_property(word.get(here), L"Documents");
            },
            application_);
        // Read-only, so that a document in use, reserved for writing or recommended read-only opens
        // without asking; no conversion or encoding question; the dummy password.
        document_ = office_.call(
            OfficeCall::StartOrOpen,
            [](const InOffice& here, const OfficeObject& opened_in, const std::wstring& file) {
                return win32::call_object_method(opened_in.get(here), L"open",
                                                 {com_argument::string_by_reference(file)},
                                                 {{L"ConfirmConversions", false},
                                                  {L"ReadOnly", true},
                                                  {L"AddToRecentFiles", false},
                                                  {L"PasswordDocument", kDummyPassword},
                                                  {L"PasswordTemplate", kDummyPassword},
                                                  {L"Revert", false},
                                                  {L"Visible", false},
                                                  {L"NoEncodingDialog", true}});
            },
            documents, path);
    });
}

void WordAutomation::print_copy() {
    office_step(OfficeProgram::Word, [&] {
        if (!document_) throw std::logic_error("no document is open");
        office_.call(
            OfficeCall::Print,
            [](const InOffice& here, const OfficeObject& document) {
                win32::call_method(document.get(here), L"printout", {}, {{L"Background", false}});
            },
            document_);
    });
}

void WordAutomation::quit() noexcept {
    office_.release(document_);
    if (application_) {
        try {
            office_.call(
                OfficeCall::Other,
                [](const InOffice& here, const OfficeObject& word) { win32::call_method(word.get(here), L"quit"); },
                application_);
        } catch (...) {
            // Word's failures stay silent; one past its limit has been ended all the same.
        }
        office_.release(application_);
    }
    office_.forget();
}

template <typename Step>
void ExcelAutomation::step(const std::wstring* opened_file, Step body) {
    bool server_gone = false;
    try {
        office_step(OfficeProgram::Excel, opened_file, &server_gone, body);
    } catch (...) {
        if (server_gone || !office_.process().alive()) forget_if_gone();
        throw;
    }
}

void ExcelAutomation::forget_if_gone() noexcept {
    office_.end();  // one that stopped answering is not left behind
    office_.release(workbook_);
    office_.release(application_);
    office_.forget();
}

void ExcelAutomation::open_workbook(const std::wstring& path) {
    step(&path, [&] {
        if (!application_) {
            OfficeInstance office(L"Excel");
            OfficeObject excel = office.create(L"Excel.Application");
            try {
                // Once for the instance: no macros, no alerts, no question about links, no events.
                put_on(office, excel, L"AutomationSecurity", kForceDisableMacros);
                for (const wchar_t* setting : {L"DisplayAlerts", L"AskToUpdateLinks", L"EnableEvents"})
                    put_on(office, excel, setting, false);
            } catch (...) {
                // Not kept: an Excel that would run a workbook's macros or ask questions opens nothing.
                try {
                    office.call(
                        OfficeCall::Other,
                        [](const InOffice& here, const OfficeObject& application) {
                            win32::call_method(application.get(here), L"Quit", {}, {}, 0);
                        },
                        excel);
                } catch (...) {
                    // The failure to disable macros is what the caller reports; this one adds nothing.
                }
                office.release(excel);
                throw;
            }
            application_ = std::move(excel);
            office_ = std::move(office);
        }
        const OfficeObject opened = open_workbook_in(office_, application_, path);
        try {
            workbook_ = office_.call(
                OfficeCall::Other,
                [](const InOffice& here, const OfficeObject& excel) {
                    return win32::get_object_property(excel.get(here), L"ActiveWorkbook", 0);
                },
                application_);
        } catch (...) {
            if (opened) close_unsaved(office_, opened);
            throw;
        }
    });
}

const OfficeObject& ExcelAutomation::bound_workbook() const {
    if (!workbook_) throw std::logic_error("no workbook is bound");
    return workbook_;
}

void ExcelAutomation::print_out_workbook() {
    // From, To, Copies, Preview, ActivePrinter, PrintToFile, Collate, PrToFileName: all left out.
    step([&] {
        office_.call(
            OfficeCall::Print,
            [](const InOffice& here, const OfficeObject& workbook) {
                win32::call_method(workbook.get(here), L"PrintOut",
                                   {omitted, omitted, omitted, omitted, omitted, omitted, omitted, omitted}, {}, 0);
            },
            bound_workbook());
    });
}

bool ExcelAutomation::workbook_read_only() {
    bool read_only = false;
    step([&] {
        read_only = office_.call(
            OfficeCall::Other,
            [](const InOffice& here, const OfficeObject& workbook) {
                const win32::unique_variant value = win32::get_property(workbook.get(here), L"ReadOnly", 0);
                if (value.get().vt != VT_BOOL) throw win32::com_error(L"\"ReadOnly\"", DISP_E_TYPEMISMATCH);
                return value.get().boolVal != VARIANT_FALSE;
            },
            bound_workbook());
    });
    return read_only;
}

void ExcelAutomation::save_workbook() {
    step([&] {
        office_.call(
            OfficeCall::Other,
            [](const InOffice& here, const OfficeObject& workbook) {
                win32::call_method(workbook.get(here), L"Save", {}, {}, 0);
            },
            bound_workbook());
    });
}

void ExcelAutomation::close_workbook() {
    // SaveChanges, Filename, RouteWorkbook: left out.
    step([&] {
        office_.call(
            OfficeCall::Other,
            [](const InOffice& here, const OfficeObject& workbook) {
                win32::call_method(workbook.get(here), L"Close", {omitted, omitted, omitted}, {}, 0);
            },
            bound_workbook());
    });
}

void ExcelAutomation::close_workbook_unsaved() noexcept {
    if (workbook_) close_unsaved(office_, workbook_);
}

ExcelAutomation::~ExcelAutomation() {
    office_.release(workbook_);
    office_.release(application_);
}

std::optional<std::u16string> ExcelAutomation::quit() noexcept {
    office_.release(workbook_);
    if (!application_) return std::nullopt;
    auto failure = shutdown_failure(OfficeProgram::Excel, [&] {
        office_.call(
            OfficeCall::Other,
            [](const InOffice& here, const OfficeObject& excel) {
                win32::call_method(excel.get(here), L"Quit", {}, {}, 0);
            },
            application_);
    });
    office_.release(application_);
    office_.forget();
    return failure;
}

std::optional<std::u16string> quit_running_word() noexcept {
    // The user's Word is never ended: a call it does not answer is walked away from, left waiting
    // on its own thread, which ends with the program.
    return shutdown_failure(OfficeProgram::Word, [] {
        OfficeInstance word(L"Word");
        word.start_calls();
        word.call(OfficeCall::Other, [](const InOffice&) {
            const win32::com_ptr<IDispatch> running = win32::get_running_object(L"Word.Application");
            // SaveChanges, OriginalFormat, RouteDocument: left out.
            if (running) win32::call_method(running.get(), L"Quit", {omitted, omitted, omitted});
        });
    });
}

}  // namespace batch_print
