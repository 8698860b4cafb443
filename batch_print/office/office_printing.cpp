#include "batch_print/office/office_printing.h"

#include <exception>
#include <optional>
#include <stdexcept>

#include "batch_print/core/office_failure_reason.h"
#include "batch_print/core/office_servers.h"
#include "batch_print/core/print_failure.h"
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

// The first installed server of the kind, created in an instance of its own. One that is not
// registered or whose program cannot be started gives way to the next; when none is left, the
// creation fails as for a class that is not registered. Any other failure is the entry's.
struct CreatedServer {
    OfficeInstance office;
    OfficeObject application;
    const OfficeServer* server;
};

// attention: the run whose stop and listener the creation and the calls after it heed.
CreatedServer create_first_installed(OfficeProgram kind, OfficeAttention attention) {
    for (const OfficeServer& server : office_servers(kind)) {
        OfficeInstance office(win32::wide(server.program));
        office.attend(attention);
        try {
            OfficeObject application = office.create(win32::wide(server.prog_id).c_str());
            return {std::move(office), std::move(application), &server};
        } catch (const win32::com_error& error) {
            if (!server_unavailable(static_cast<std::uint32_t>(error.result()))) throw;
        }
    }
    throw win32::com_error(L"no server of the kind is installed", REGDB_E_CLASSNOTREG);
}

std::u16string stand_in_program_of(const CreatedServer& created) {
    return created.server->office_itself ? std::u16string() : std::u16string(created.server->program);
}

int as_number(const win32::unique_variant& value, const wchar_t* what) {
    VARIANT number;
    ::VariantInit(&number);
    win32::check_hresult(::VariantChangeType(&number, const_cast<VARIANT*>(&value.get()), 0, VT_I4), what);
    return number.lVal;
}

// Whether a WPS instance is in the user's hands: visible, or with documents (workbooks) open
// besides the tool's own (tools_files). One that cannot tell is taken for the user's: it is
// never quit. A WPS runs the user's files in one instance, so one the tool started can become
// the user's while the tool holds it.
bool in_users_hands(OfficeInstance& office, const OfficeObject& application, const std::wstring& open_files,
                    int tools_files = 0) {
    try {
        return office.call(
            OfficeCall::Other,
            [](const InOffice& here, const OfficeObject& app, const std::wstring& collection, int own) {
                if (as_number(win32::get_property(app.get(here), L"Visible"), L"\"Visible\"") != 0) return true;
                const win32::com_ptr<IDispatch> files = win32::get_object_property(app.get(here), collection);
                return as_number(win32::get_property(files.get(), L"Count"), L"\"Count\"") > own;
            },
            application, open_files, tools_files);
    } catch (const OfficeNotAnswering&) {
        throw;
    } catch (...) {
        return true;
    }
}

void put_setting(OfficeInstance& office, const OfficeObject& application, const KeptSetting& setting);

// Puts back the settings of a user's instance, the last changed first. Failures are swallowed:
// the user's instance is left as well as it can be.
void put_back(OfficeInstance& office, const OfficeObject& application, std::vector<KeptSetting>& kept) noexcept {
    for (auto setting = kept.rbegin(); setting != kept.rend(); ++setting) {
        try {
            put_setting(office, application, *setting);
        } catch (...) {
            // The next one may still be put back.
        }
    }
    kept.clear();
}

// Sets the guards on the application. On a user's instance (keep_previous) the values before
// are read first and returned, to be put back after the work; a failure puts back what was set.
std::vector<KeptSetting> set_guards(OfficeInstance& office, const OfficeObject& application,
                                    const std::vector<KeptSetting>& guards, bool keep_previous) {
    std::vector<KeptSetting> kept;
    try {
        for (const KeptSetting& guard : guards) {
            if (keep_previous) {
                KeptSetting before = guard;
                before.value = office.call(
                    OfficeCall::Other,
                    [](const InOffice& here, const OfficeObject& app, const std::wstring& name) {
                        return as_number(win32::get_property(app.get(here), name, 0), L"a setting");
                    },
                    application, guard.name);
                kept.push_back(std::move(before));
            }
            put_setting(office, application, guard);
        }
    } catch (...) {
        put_back(office, application, kept);
        throw;
    }
    return kept;
}

void put_setting(OfficeInstance& office, const OfficeObject& application, const KeptSetting& setting) {
    if (setting.boolean)
        put_on(office, application, setting.name, setting.value != 0);
    else
        put_on(office, application, setting.name, setting.value);
}

// Word's wdDoNotSaveChanges: the document the tool opened in a user's instance is closed unsaved.
constexpr int kWordDoNotSaveChanges = 0;

}  // namespace

void WordAutomation::open_document(const std::wstring& path) {
    quit();
    stand_in_program_.clear();
    users_instance_ = false;
    office_step(OfficeProgram::Word, &path, nullptr, [&] {
        CreatedServer created = create_first_installed(OfficeProgram::Word, office_.attention());
        stand_in_program_ = stand_in_program_of(created);
        office_ = std::move(created.office);
        application_ = std::move(created.application);
        users_instance_ = !created.server->office_itself && in_users_hands(office_, application_, L"Documents");
        if (users_instance_) office_.disown_process();
        kept_ = set_guards(office_, application_,
                           {{L"AutomationSecurity", kForceDisableMacros}, {L"DisplayAlerts", kWordAlertsNone}},
                           users_instance_);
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
    if (!users_instance_ && application_ && !stand_in_program_.empty() && office_.answering()) {
        try {
            users_instance_ = in_users_hands(office_, application_, L"Documents", document_ ? 1 : 0);
        } catch (...) {
            // Not answering: that WPS has been ended, and there is nothing left to quit.
        }
    }
    if (users_instance_ && application_) {
        // The user's own instance: only the document the tool opened is closed, and what the tool
        // set is put back.
        if (document_) {
            try {
                office_.call(
                    OfficeCall::Other,
                    [](const InOffice& here, const OfficeObject& document) {
                        win32::call_method(document.get(here), L"Close", {kWordDoNotSaveChanges});
                    },
                    document_);
            } catch (...) {
                // Failures stay silent here as well; the user's instance is never quit.
            }
        }
        put_back(office_, application_, kept_);
    }
    office_.release(document_);
    if (application_ && !users_instance_) {
        try {
            office_.call(
                OfficeCall::Other,
                [](const InOffice& here, const OfficeObject& word) { win32::call_method(word.get(here), L"quit"); },
                application_);
        } catch (...) {
            // Word's failures stay silent; one past its limit has been ended all the same.
        }
    }
    office_.release(application_);
    office_.forget();
    kept_.clear();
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
    try {
        open_and_bind(path);
    } catch (...) {
        // Nothing of the tool's stays open in the user's instance: it is let go at once.
        if (users_instance_) leave_users_instance();
        throw;
    }
}

void ExcelAutomation::open_and_bind(const std::wstring& path) {
    step(&path, [&] {
        if (!application_) {
            stand_in_program_.clear();
            users_instance_ = false;
            CreatedServer created = create_first_installed(OfficeProgram::Excel, office_.attention());
            stand_in_program_ = stand_in_program_of(created);
            OfficeInstance& office = created.office;
            OfficeObject& excel = created.application;
            const bool users = !created.server->office_itself && in_users_hands(office, excel, L"Workbooks");
            if (users) office.disown_process();
            try {
                // Once for the instance: no macros, no alerts, no question about links, no events.
                kept_ = set_guards(office, excel,
                                   {{L"AutomationSecurity", kForceDisableMacros},
                                    {L"DisplayAlerts", 0, true},
                                    {L"AskToUpdateLinks", 0, true},
                                    {L"EnableEvents", 0, true}},
                                   users);
            } catch (...) {
                // Not kept: an Excel that would run a workbook's macros or ask questions opens nothing.
                try {
                    if (!users)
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
            users_instance_ = users;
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
    const win32::scope_exit leave([this] {
        if (users_instance_) leave_users_instance();
    });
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
    if (users_instance_) leave_users_instance();
}

void ExcelAutomation::leave_users_instance() noexcept {
    office_.release(workbook_);
    if (application_ && office_.answering()) put_back(office_, application_, kept_);
    kept_.clear();
    office_.release(application_);
    office_.forget();
}

ExcelAutomation::~ExcelAutomation() {
    office_.release(workbook_);
    office_.release(application_);
}

std::optional<std::u16string> ExcelAutomation::quit() noexcept {
    office_.release(workbook_);
    if (!application_) return std::nullopt;
    if (!users_instance_ && !stand_in_program_.empty() && office_.answering()) {
        try {
            users_instance_ = in_users_hands(office_, application_, L"Workbooks");
        } catch (...) {
            // Not answering: that WPS has been ended; the quit below says so.
        }
    }
    if (users_instance_) {
        // Never quit: a user's instance is only let go.
        leave_users_instance();
        return std::nullopt;
    }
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
