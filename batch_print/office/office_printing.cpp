#include "batch_print/office/office_printing.h"

#include <exception>
#include <optional>
#include <stdexcept>

#include "batch_print/office/core/office_failure_reason.h"
#include "batch_print/office/core/office_ownership.h"
#include "batch_print/run/core/entry_outcome.h"
#include "batch_print/run/core/print_failure.h"
#include "win32/com_dispatch.h"
#include "win32/com_error.h"
#include "win32/scope_exit.h"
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
    } catch (const PrintFailure&) {
        throw;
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

// What the Office shutdown did with an instance: quit, or left (quit returned false), or why it
// failed, in the words of the system that failed.
template <typename Quit>
OfficeShutdownOutcome shut_down(OfficeProgram program, std::u16string name, Quit quit) noexcept {
    using Kind = OfficeShutdownOutcome::Kind;
    try {
        bool quit_it = false;
        office_step(program, [&] { quit_it = quit(); });
        return {quit_it ? Kind::Quit : Kind::LeftInUsersHands, std::move(name)};
    } catch (const PrintFailure& failure) {
        return {Kind::Failed, std::move(name), failure.reason()};
    } catch (...) {
        return {Kind::Failed, std::move(name), u"未知错误"};
    }
}

// Given as the password to open, so that a protected file fails at once instead of asking for
// its password in the invisible Office; a file without one ignores it.
constexpr wchar_t kDummyPassword[] = L"#no-password#";

// Word's wdDoNotSaveChanges: nothing the tool opened is ever saved by Word.
constexpr int kWordDoNotSaveChanges = 0;

void quit_word_unsaved(const InOffice& here, const OfficeObject& word) {
    // SaveChanges; OriginalFormat, RouteDocument left out.
    win32::call_method(word.get(here), L"Quit", {kWordDoNotSaveChanges});
}

void quit_excel(const InOffice& here, const OfficeObject& excel) {
    win32::call_method(excel.get(here), L"Quit", {}, {}, 0);
}

// Read-only, so that a document in use, reserved for writing or recommended read-only opens
// without asking; no conversion or encoding question; the dummy password; not added to recent
// files; an open document is activated, not reverted. Each named argument has its place in
// Word's type library, for a program that takes them by position only.
win32::com_ptr<IDispatch> open_document_in(const InOffice& here, const OfficeObject& documents,
                                           const std::wstring& file, win32::passing how) {
    return win32::call_object_method(documents.get(here), L"Open", {com_argument::string_by_reference(file)},
                                     {{L"ConfirmConversions", 1, false},
                                      {L"ReadOnly", 2, true},
                                      {L"AddToRecentFiles", 3, false},
                                      {L"PasswordDocument", 4, kDummyPassword},
                                      {L"PasswordTemplate", 5, kDummyPassword},
                                      {L"Revert", 6, false},
                                      {L"Visible", 11, false},
                                      {L"NoEncodingDialog", 14, true}},
                                     0, how);
}

// Filename, UpdateLinks 0 (links not updated), ReadOnly, Format, Password (the dummy one),
// WriteResPassword, IgnoreReadOnlyRecommended True, Origin, Delimiter, Editable, Notify False (no
// notice when the file is in use), Converter, AddToMru False, Local, CorruptLoad; the ones the
// tool does not need left out.
win32::com_ptr<IDispatch> open_workbook_in(const InOffice& here, const OfficeObject& workbooks,
                                           const std::wstring& file) {
    constexpr int kDoNotUpdateLinks = 0;
    const win32::unique_variant result =
        win32::call_method(workbooks.get(here), L"Open",
                           {std::wstring_view(file), kDoNotUpdateLinks, omitted, omitted, kDummyPassword, omitted, true,
                            omitted, omitted, omitted, false, omitted, false, 0, 0},
                           {}, 0);
    return result.get().vt == VT_DISPATCH ? win32::object_of(result, L"Open") : win32::com_ptr<IDispatch>();
}

OfficeObject collection_of(OfficeInstance& office, const OfficeObject& application, const wchar_t* name) {
    return office.call(
        OfficeCall::Other,
        [](const InOffice& here, const OfficeObject& app, const std::wstring& collection) {
            return win32::get_object_property(app.get(here), collection, 0);
        },
        application, std::wstring(name));
}

// The workbook Open returned; where it returned none, the active one, which bind_file takes only
// when it is the file.
OfficeObject opened_workbook(OfficeInstance& office, const OfficeObject& excel, const std::wstring& path) {
    const OfficeObject workbooks = collection_of(office, excel, L"Workbooks");
    OfficeObject opened = office.call(OfficeCall::StartOrOpen, open_workbook_in, workbooks, path);
    if (opened) return opened;
    return office.call(
        OfficeCall::Other,
        [](const InOffice& here, const OfficeObject& application) {
            return win32::get_object_property(application.get(here), L"ActiveWorkbook", 0);
        },
        excel);
}

void close_workbook_in(OfficeInstance& excel, const OfficeObject& workbook, bool unsaved) {
    excel.call(
        OfficeCall::Other,
        [](const InOffice& here, const OfficeObject& book, bool without_saving) {
            // SaveChanges (False, or left out after the save), Filename, RouteWorkbook.
            if (without_saving)
                win32::call_method(book.get(here), L"Close", {false}, {}, 0);
            else
                win32::call_method(book.get(here), L"Close", {omitted, omitted, omitted}, {}, 0);
        },
        workbook, unsaved);
}

}  // namespace

void WordAutomation::open_document(const std::wstring& path) {
    quit();
    stand_in_program_.clear();
    word_.clear_remarks();
    path_ = path;
    office_step(OfficeProgram::Word, &path, nullptr, [&] {
        word_.create({{L"AutomationSecurity", kForceDisableMacros}, {L"DisplayAlerts", kWordAlertsNone}});
        stand_in_program_ = word_.stand_in_program();
        bool users_file = false;
        document_ = word_.bind_file(path, users_file, [&] {
            const OfficeObject documents = collection_of(word_.instance(), word_.object(), L"Documents");
            return word_.call_naming_arguments(OfficeCall::StartOrOpen, open_document_in, documents, path);
        });
        if (users_file) word_.add_remark(already_open_note(win32::u16(word_.instance().program())));
    });
}

void WordAutomation::print_copy() {
    office_step(OfficeProgram::Word, [&] {
        if (!document_) throw std::logic_error("no document is open");
        word_.call_naming_arguments(
            OfficeCall::Print,
            [](const InOffice& here, const OfficeObject& document, win32::passing how) {
                win32::call_method(document.get(here), L"PrintOut", {}, {{L"Background", 0, false}}, 0, how);
            },
            document_);
    });
}

void WordAutomation::quit() noexcept {
    OfficeInstance& word = word_.instance();
    // One that was ended after a call it did not answer has nothing left to close or quit.
    if (word_.created() && word.answering() && word.process().alive()) {
        try {
            if (document_ && word_.holds(path_)) {
                word.call(
                    OfficeCall::Other,
                    [](const InOffice& here, const OfficeObject& document) {
                        // SaveChanges; OriginalFormat, RouteDocument left out.
                        win32::call_method(document.get(here), L"Close", {kWordDoNotSaveChanges});
                    },
                    document_);
                word_.closed(path_);
            }
        } catch (...) {
            // Word's failures stay silent; the quit below discards the document all the same.
        }
        word.release(document_);
        try {
            word_.quit_or_leave(quit_word_unsaved);
        } catch (...) {
            // Word's failures stay silent; one past its limit has been ended, if it was the tool's.
        }
    }
    word.release(document_);
    word_.release();
}

template <typename Step>
void ExcelAutomation::step(const std::wstring* opened_file, Step body) {
    bool server_gone = false;
    try {
        office_step(OfficeProgram::Excel, opened_file, &server_gone, body);
    } catch (...) {
        if (server_gone || !excel_.instance().process().alive()) forget_if_gone();
        throw;
    }
}

void ExcelAutomation::forget_if_gone() noexcept {
    excel_.instance().end();  // one that stopped answering is not left behind, if it is the tool's
    excel_.instance().release(workbook_);
    excel_.release();
}

void ExcelAutomation::open_workbook(const std::wstring& path) {
    excel_.clear_remarks();
    try {
        open_and_bind(path);
    } catch (...) {
        // Nothing is bound: an instance that is not the tool's own is let go at once.
        done_with_workbook();
        throw;
    }
}

void ExcelAutomation::open_and_bind(const std::wstring& path) {
    path_ = path;
    users_workbook_ = false;
    step(&path, [&] {
        if (!excel_.created()) {
            stand_in_program_.clear();
            // Once for the instance: no macros, no alerts, no events.
            excel_.create({{L"AutomationSecurity", kForceDisableMacros},
                           {L"DisplayAlerts", 0, true},
                           {L"EnableEvents", 0, true}});
            stand_in_program_ = excel_.stand_in_program();
        }
        workbook_ = excel_.bind_file(path, users_workbook_,
                                     [&] { return opened_workbook(excel_.instance(), excel_.object(), path); });
    });
}

const OfficeObject& ExcelAutomation::bound_workbook() const {
    if (!workbook_) throw std::logic_error("no workbook is bound");
    return workbook_;
}

const OfficeObject& ExcelAutomation::tools_workbook() const {
    if (!excel_.holds(path_)) throw std::logic_error("the bound workbook is not the tool's");
    return bound_workbook();
}

void ExcelAutomation::print_out_workbook() {
    // From, To, Copies, Preview, ActivePrinter, PrintToFile, Collate, PrToFileName: all left out.
    step([&] {
        excel_.instance().call(
            OfficeCall::Print,
            [](const InOffice& here, const OfficeObject& workbook) {
                win32::call_method(workbook.get(here), L"PrintOut",
                                   {omitted, omitted, omitted, omitted, omitted, omitted, omitted, omitted}, {}, 0);
            },
            bound_workbook());
    });
}

std::u16string ExcelAutomation::reason_to_leave_unsaved() {
    if (users_workbook_) return already_open_note(win32::u16(excel_.instance().program()));
    bool read_only = false;
    step([&] {
        read_only = excel_.instance().call(
            OfficeCall::Other,
            [](const InOffice& here, const OfficeObject& workbook) {
                return win32::boolean_of(win32::get_property(workbook.get(here), L"ReadOnly", 0), L"\"ReadOnly\"");
            },
            bound_workbook());
    });
    return read_only ? kReadOnlyWorkbookReason : u"";
}

void ExcelAutomation::save_workbook() {
    step([&] {
        excel_.instance().call(
            OfficeCall::Other,
            [](const InOffice& here, const OfficeObject& workbook) {
                win32::call_method(workbook.get(here), L"Save", {}, {}, 0);
            },
            tools_workbook());
    });
}

void ExcelAutomation::close_workbook() {
    const win32::scope_exit done([this] { done_with_workbook(); });
    if (users_workbook_) return;  // the user's stays open, as it was
    step([&] {
        close_workbook_in(excel_.instance(), tools_workbook(), false);
        excel_.closed(path_);
    });
}

void ExcelAutomation::close_workbook_unsaved() noexcept {
    try {
        if (workbook_ && excel_.holds(path_)) {
            close_workbook_in(excel_.instance(), workbook_, true);
            excel_.closed(path_);
        }
    } catch (...) {
        // Cleanup after the failure the caller reports; a second failure would add nothing to it.
    }
    done_with_workbook();
}

void ExcelAutomation::done_with_workbook() noexcept {
    excel_.instance().release(workbook_);
    users_workbook_ = false;
    if (!excel_.created() || !excel_.instance().answering()) return;
    try {
        if (excel_.still_tools_own()) return;
    } catch (...) {
        // Not shown to be the tool's: let go as the user's.
    }
    excel_.leave();
}

OfficeShutdownOutcome ExcelAutomation::quit() noexcept {
    excel_.instance().release(workbook_);
    if (!excel_.created()) return {};
    OfficeShutdownOutcome outcome = shut_down(OfficeProgram::Excel, win32::u16(excel_.instance().program()),
                                              [&] { return excel_.quit_or_leave(quit_excel); });
    excel_.release();
    return outcome;
}

OfficeShutdownOutcome quit_running_word() noexcept {
    // Which program serves "Word.Application" is read from its registration: Word itself is told
    // to quit; a WPS registered under it is left, found running, so never the tool's own.
    OfficeInstance word(OfficeProgram::Word);
    bool running = false;
    OfficeShutdownOutcome outcome = shut_down(OfficeProgram::Word, u"Word", [&] {
        word.served_by(serving_program_file(L"Word.Application"));
        word.start_calls();
        // The user's Word is never ended: a call it does not answer is walked away from, left
        // waiting on its own thread, which ends with the program.
        running = word.call(
            OfficeCall::Other,
            [](const InOffice&, bool quit_it) {
                const win32::com_ptr<IDispatch> found = win32::get_running_object(L"Word.Application");
                // SaveChanges, OriginalFormat, RouteDocument: left out.
                if (found && quit_it) win32::call_method(found.get(), L"Quit", {omitted, omitted, omitted});
                return static_cast<bool>(found);
            },
            word.office_itself());
        return word.office_itself();
    });
    outcome.program = win32::u16(word.program());
    if (!running && outcome.kind != OfficeShutdownOutcome::Kind::Failed) return {};
    return outcome;
}

}  // namespace batch_print
