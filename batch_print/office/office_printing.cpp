#include "batch_print/office/office_printing.h"

#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <type_traits>

#include "batch_print/core/office_call_limits.h"
#include "batch_print/core/office_failure_reason.h"
#include "batch_print/core/print_failure.h"
#include "win32/com_call_limit.h"
#include "win32/com_dispatch.h"
#include "win32/com_error.h"
#include "win32/message_pump.h"
#include "win32/wide.h"
#include "win32/win32_error.h"

namespace batch_print {
namespace {

using win32::com_argument;
using win32::com_ptr;
using win32::omitted;

thread_local OfficeWaitListener* wait_listener = nullptr;

double timeout_scale() {
    static const double scale = [] {
        char text[64];
        const DWORD length = ::GetEnvironmentVariableA("GRAVELIN_OFFICE_TIMEOUT_SCALE", text, sizeof text);
        return office_timeout_scale(length && length < sizeof text ? std::string_view(text, length) : "");
    }();
    return scale;
}

// What the run record says of an Office behind a call that did not answer.
std::u16string ended_note(const std::wstring& program, DWORD process_id) {
    return win32::u16(program + L" ended (process " + std::to_wstring(process_id) + L")");
}
std::u16string left_running_note(const std::wstring& program) {
    return win32::u16(program + L" left running (process not identified)");
}

// A call that did not return within its limit, or that a stop gave up.
class OfficeNotAnswering : public std::runtime_error {
public:
    OfficeNotAnswering(const std::wstring& program, bool stopped, DWORD limit_ms, std::u16string office_note = {})
        : std::runtime_error("Office did not answer"),
          program_(program),
          stopped_(stopped),
          limit_ms_(limit_ms),
          office_note_(std::move(office_note)) {}
    std::u16string reason() const {
        if (stopped_) return u"已停止";
        const std::wstring seconds = std::to_wstring((limit_ms_ + 999) / 1000);
        return win32::u16(program_ + L" 在 " + seconds + L" 秒内没有响应");
    }
    // Whether the Office was ended (and its process id) or left running.
    const std::u16string& office_note() const { return office_note_; }

private:
    std::wstring program_;
    bool stopped_;
    DWORD limit_ms_;
    std::u16string office_note_;
};

// What a call made on the Office's thread gave back.
template <typename Result>
struct CallOutcome {
    std::optional<std::conditional_t<std::is_void_v<Result>, bool, Result>> value;
    std::exception_ptr error;
};

// How often the window's thread looks at a call's limit while it waits (handling its messages).
constexpr DWORD kCallCheckPeriodMs = 100;

// One call to Office within its limit, made on the Office's own thread while this thread waits,
// handling its messages. Past the limit (or on a stop) `end` ends the Office process (by default
// the one the call waits for) and returns its id, or 0 when it could end none; the call raises
// OfficeNotAnswering. When no process was ended, or the call still does not return after the
// process was, this thread walks away from it: the Office's thread is abandoned, waiting in the
// call, and the Office is left running.
template <typename Call>
auto bounded(const OfficeProcess& office, OfficeCall kind, Call call, std::function<DWORD()> end = {}) {
    using Result = decltype(call());
    const DWORD limit_ms = office_call_limit_ms(kind, timeout_scale());
    if (!office.answering())
        throw OfficeNotAnswering(office.program, false, limit_ms, left_running_note(office.program));
    if (!end) end = [&office] { return office.end() ? office.id() : DWORD{0}; };
    std::atomic<DWORD> ended_process{0};
    win32::com_call_limit limit(
        limit_ms,
        [&] {
            ended_process = end();
            return ended_process != 0;
        },
        kOfficeWaitNoticeMs,
        [&office] {
            office.bring_window_to_front();
            if (wait_listener) wait_listener->waiting_for(office.program.c_str());
        });

    // The work holds what it needs by value: a call walked away from may return much later.
    auto outcome = std::make_shared<CallOutcome<Result>>();
    const auto work = office.calls()->hand_over([outcome, call]() mutable {
        try {
            if constexpr (std::is_void_v<Result>) {
                call();
                outcome->value.emplace(true);
            } else {
                outcome->value.emplace(call());
            }
        } catch (...) {
            outcome->error = std::current_exception();
        }
    });

    const DWORD grace_ms = office_call_limit_ms(OfficeCall::Other, timeout_scale());
    DWORD settled_at = 0;
    bool walked_away = false;
    while (!win32::wait_handling_messages({work->done.get()}, kCallCheckPeriodMs)) {
        limit.check_notice();
        if (!limit.settled()) continue;
        if (!limit.process_ended()) {
            walked_away = true;
            break;
        }
        if (!settled_at)
            settled_at = ::GetTickCount();
        else if (::GetTickCount() - settled_at >= grace_ms) {
            walked_away = true;
            break;
        }
    }
    if (walked_away) {
        office.calls()->abandon();
        throw OfficeNotAnswering(office.program, limit.cancelled(), limit_ms, left_running_note(office.program));
    }
    if (limit.ended()) {
        while (!limit.settled()) ::Sleep(1);
        const DWORD ended = ended_process;
        throw OfficeNotAnswering(office.program, limit.cancelled(), limit_ms,
                                 ended ? ended_note(office.program, ended) : left_running_note(office.program));
    }
    if (outcome->error) std::rethrow_exception(outcome->error);
    if constexpr (!std::is_void_v<Result>) return std::move(*outcome->value);
}

// Letting go of an object of Office's is a call to it too, made on the Office's thread; an object
// of an Office that was walked away from is left as it is.
void release(const OfficeProcess& office, com_ptr<IDispatch>& object) noexcept {
    if (!object) return;
    if (!office.answering()) {
        object.abandon();
        return;
    }
    try {
        bounded(office, OfficeCall::Other, [&] { object.reset(); });
    } catch (...) {
        // Letting go is cleanup: a release given up has ended its process, and the caller goes on.
    }
}

// An object of Office's that a routine holds for a while: let go of on the Office's thread
// however the routine ends.
class HeldObject {
public:
    HeldObject(const OfficeProcess& office, com_ptr<IDispatch> object) : office_(office), object_(std::move(object)) {}
    HeldObject(const HeldObject&) = delete;
    HeldObject& operator=(const HeldObject&) = delete;
    ~HeldObject() { release(office_, object_); }
    IDispatch* get() const { return object_.get(); }

private:
    const OfficeProcess& office_;
    com_ptr<IDispatch> object_;
};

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

// Creates the Office object and learns the process it lives in. A creation that does not return
// in time ends the one new process of the server program, if it can tell which.
com_ptr<IDispatch> create_office(const wchar_t* prog_id, OfficeProcess& process) {
    process.start_calls();
    const ServerProcessWatch watch(prog_id);
    com_ptr<IDispatch> object = bounded(
        process, OfficeCall::StartOrOpen, [prog_id] { return win32::create_object(prog_id); },
        [&watch] {
            OfficeProcess started;
            started.adopt(watch.new_process());
            return started.end() ? started.id() : DWORD{0};
        });
    process.adopt(watch.new_process());
    return object;
}

// The Open call opened a workbook but the step after it failed: close it unsaved.
void close_unsaved(const OfficeProcess& excel, IDispatch* workbook) noexcept {
    try {
        bounded(excel, OfficeCall::Other, [&] { win32::call_method(workbook, L"Close", {false}, {}, 0); });
    } catch (...) {
        // Cleanup after the failure the caller reports; a second failure would add nothing to it.
    }
}

// Given as the password to open, so that a protected file fails at once instead of asking for
// its password in the invisible Office; a file without one ignores it.
constexpr wchar_t kDummyPassword[] = L"#no-password#";

// Open without a question that nobody could answer: links not updated, the password above, no
// read-only recommendation, no notice when the file is in use, not added to recent files.
com_ptr<IDispatch> open_workbook_in(const OfficeProcess& office, IDispatch* excel, const std::wstring& path) {
    HeldObject workbooks(
        office, bounded(office, OfficeCall::Other, [&] { return win32::get_object_property(excel, L"Workbooks", 0); }));
    const win32::null_t null = win32::null_value;
    constexpr int kDoNotUpdateLinks = 0;
    com_ptr<IDispatch> opened = bounded(office, OfficeCall::StartOrOpen, [&] {
        // Filename, UpdateLinks, ReadOnly, Format, Password, WriteResPassword,
        // IgnoreReadOnlyRecommended, Origin, Delimiter, Editable, Notify, Converter, AddToMru,
        // Local, CorruptLoad.
        const win32::unique_variant result =
            win32::call_method(workbooks.get(), L"Open",
                               {std::wstring_view(path), kDoNotUpdateLinks, null, null, kDummyPassword, null, true,
                                null, null, null, false, null, false, 0, 0},
                               {}, 0);
        return result.get().vt == VT_DISPATCH ? win32::object_of(result, L"Open") : com_ptr<IDispatch>();
    });
    return opened;
}

}  // namespace

void set_office_wait_listener(OfficeWaitListener* listener) { wait_listener = listener; }

void cancel_waiting_office_call() noexcept {
    // Only a call that waits past its notice is given up: at once when the user was told already,
    // else at the notice. One that Office answers before finishes, as every copy in progress does
    // when the run stops.
    win32::com_call_limit* limit = win32::com_call_limit::current();
    if (!limit) return;
    if (limit->noticed())
        limit->cancel();
    else
        limit->cancel_at_notice();
}

void WordAutomation::open_document(const std::wstring& path) {
    quit();
    process_.program = L"Word";
    office_step(OfficeProgram::Word, &path, nullptr, [&] {
        application_ = create_office(L"word.Application", process_);
        bounded(process_, OfficeCall::Other,
                [&] { win32::put_property(application_.get(), L"AutomationSecurity", kForceDisableMacros); });
        bounded(process_, OfficeCall::Other,
                [&] { win32::put_property(application_.get(), L"DisplayAlerts", kWordAlertsNone); });
        HeldObject documents(process_, bounded(process_, OfficeCall::Other, [&] {
                                 return win32::get_object_property(application_.get(), L"Documents");
                             }));
        // Read-only, so that a document in use, reserved for writing or recommended read-only opens
        // without asking; no conversion or encoding question; the dummy password.
        document_ = bounded(process_, OfficeCall::StartOrOpen, [&] {
            return win32::call_object_method(documents.get(), L"open", {com_argument::string_by_reference(path)},
                                             {{L"ConfirmConversions", false},
                                              {L"ReadOnly", true},
                                              {L"AddToRecentFiles", false},
                                              {L"PasswordDocument", kDummyPassword},
                                              {L"PasswordTemplate", kDummyPassword},
                                              {L"Revert", false},
                                              {L"Visible", false},
                                              {L"NoEncodingDialog", true}});
        });
    });
}

void WordAutomation::print_copy() {
    office_step(OfficeProgram::Word, [&] {
        if (!document_) throw std::logic_error("no document is open");
        bounded(process_, OfficeCall::Print, [&] {
            win32::call_method(document_.get(), L"printout", {}, {{L"Background", false}});
        });
    });
}

void WordAutomation::quit() noexcept {
    release(process_, document_);
    if (application_) {
        try {
            bounded(process_, OfficeCall::Other, [&] { win32::call_method(application_.get(), L"quit"); });
        } catch (...) {
            // Word's failures stay silent; one past its limit has been ended all the same.
        }
        release(process_, application_);
    }
    process_.forget();
}

template <typename Step>
void ExcelAutomation::step(const std::wstring* opened_file, Step body) {
    bool server_gone = false;
    try {
        office_step(OfficeProgram::Excel, opened_file, &server_gone, body);
    } catch (...) {
        if (server_gone || !process_.alive()) forget_if_gone();
        throw;
    }
}

void ExcelAutomation::forget_if_gone() noexcept {
    process_.end();  // one that stopped answering is not left behind
    release(process_, workbook_);
    release(process_, application_);
    process_.forget();
}

void ExcelAutomation::open_workbook(const std::wstring& path) {
    process_.program = L"Excel";
    step(&path, [&] {
        if (!application_) {
            OfficeProcess process;
            process.program = L"Excel";
            com_ptr<IDispatch> excel = create_office(L"Excel.Application", process);
            try {
                // Once for the instance: no macros, no alerts, no question about links, no events.
                bounded(process, OfficeCall::Other,
                        [&] { win32::put_property(excel.get(), L"AutomationSecurity", kForceDisableMacros, 0); });
                for (const wchar_t* setting : {L"DisplayAlerts", L"AskToUpdateLinks", L"EnableEvents"})
                    bounded(process, OfficeCall::Other, [&] { win32::put_property(excel.get(), setting, false, 0); });
            } catch (...) {
                // Not kept: an Excel that would run a workbook's macros or ask questions opens nothing.
                try {
                    bounded(process, OfficeCall::Other, [&] { win32::call_method(excel.get(), L"Quit", {}, {}, 0); });
                } catch (...) {
                    // The failure to disable macros is what the caller reports; this one adds nothing.
                }
                release(process, excel);
                throw;
            }
            application_ = std::move(excel);
            process_ = std::move(process);
        }
        HeldObject opened(process_, open_workbook_in(process_, application_.get(), path));
        try {
            workbook_ = bounded(process_, OfficeCall::Other,
                                [&] { return win32::get_object_property(application_.get(), L"ActiveWorkbook", 0); });
        } catch (...) {
            if (opened.get()) close_unsaved(process_, opened.get());
            throw;
        }
    });
}

IDispatch* ExcelAutomation::bound_workbook() const {
    if (!workbook_) throw std::logic_error("no workbook is bound");
    return workbook_.get();
}

void ExcelAutomation::print_out_workbook() {
    // From, To, Copies, Preview, ActivePrinter, PrintToFile, Collate, PrToFileName: all left out.
    step([&] {
        bounded(process_, OfficeCall::Print, [&] {
            win32::call_method(bound_workbook(), L"PrintOut",
                               {omitted, omitted, omitted, omitted, omitted, omitted, omitted, omitted}, {}, 0);
        });
    });
}

bool ExcelAutomation::workbook_read_only() {
    bool read_only = false;
    step([&] {
        const win32::unique_variant value =
            bounded(process_, OfficeCall::Other, [&] { return win32::get_property(bound_workbook(), L"ReadOnly", 0); });
        if (value.get().vt != VT_BOOL) throw win32::com_error(L"\"ReadOnly\"", DISP_E_TYPEMISMATCH);
        read_only = value.get().boolVal != VARIANT_FALSE;
    });
    return read_only;
}

void ExcelAutomation::save_workbook() {
    step([&] {
        bounded(process_, OfficeCall::Other, [&] { win32::call_method(bound_workbook(), L"Save", {}, {}, 0); });
    });
}

void ExcelAutomation::close_workbook() {
    // SaveChanges, Filename, RouteWorkbook: left out.
    step([&] {
        bounded(process_, OfficeCall::Other, [&] {
            win32::call_method(bound_workbook(), L"Close", {omitted, omitted, omitted}, {}, 0);
        });
    });
}

void ExcelAutomation::close_workbook_unsaved() noexcept {
    if (workbook_) close_unsaved(process_, workbook_.get());
}

ExcelAutomation::~ExcelAutomation() {
    release(process_, workbook_);
    release(process_, application_);
}

std::optional<std::u16string> ExcelAutomation::quit() noexcept {
    release(process_, workbook_);
    if (!application_) return std::nullopt;
    auto failure = shutdown_failure(OfficeProgram::Excel, [&] {
        bounded(process_, OfficeCall::Other, [&] { win32::call_method(application_.get(), L"Quit", {}, {}, 0); });
    });
    release(process_, application_);
    process_.forget();
    return failure;
}

namespace {

// Shared by the shutdown and the thread that quits Word, which may outlive the wait for it.
struct WordQuit {
    win32::unique_handle done{::CreateEventW(nullptr, TRUE, FALSE, nullptr)};
    std::optional<std::u16string> failure;
};

DWORD WINAPI quit_running_word_here(void* parameter) {
    const std::unique_ptr<std::shared_ptr<WordQuit>> shared(static_cast<std::shared_ptr<WordQuit>*>(parameter));
    WordQuit& quit = **shared;
    const HRESULT initialised = ::CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    if (SUCCEEDED(initialised)) {
        quit.failure = shutdown_failure(OfficeProgram::Word, [] {
            com_ptr<IDispatch> word = win32::get_running_object(L"Word.Application");
            // SaveChanges, OriginalFormat, RouteDocument: left out.
            if (word) win32::call_method(word.get(), L"Quit", {omitted, omitted, omitted});
        });
        ::CoUninitialize();
    } else {
        quit.failure = win32::u16(win32::system_message(static_cast<DWORD>(initialised)));
    }
    ::SetEvent(quit.done.get());
    return 0;
}

}  // namespace

std::optional<std::u16string> quit_running_word() noexcept {
    auto quit = std::make_shared<WordQuit>();
    if (!quit->done) return win32::u16(win32::system_message(::GetLastError()));
    // The user's Word is never ended: a call it does not answer is left waiting on its own
    // thread, which ends with the program.
    auto* shared = new std::shared_ptr<WordQuit>(quit);
    const win32::unique_handle thread(::CreateThread(nullptr, 0, quit_running_word_here, shared, 0, nullptr));
    if (!thread) {
        const DWORD error = ::GetLastError();
        delete shared;
        return win32::u16(win32::system_message(error));
    }
    const DWORD limit_ms = office_call_limit_ms(OfficeCall::Other, timeout_scale());
    if (!win32::wait_handling_messages({quit->done.get()}, limit_ms))
        return OfficeNotAnswering(L"Word", false, limit_ms).reason();
    return quit->failure;
}

}  // namespace batch_print
