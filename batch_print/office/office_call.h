#pragma once
// The calls to an Office instance: each made on the instance's own thread (a COM apartment with
// the program's message filter) while the calling thread (the print run's) waits for it in one
// wait on everything that can end it: the call done, its limit, the run's stop. The caller's
// messages, if it has any, are handled meanwhile.
//
// Every call is bounded (batch_print/office/core/office_time_limits.h, scaled by the environment
// variable GRAVELIN_OFFICE_TIMEOUT_SCALE): when one has not returned in time, the Office process
// that the tool created for it is ended, if it is still the tool's own (no window of the user's,
// no file but the tool's: batch_print/office/core/office_ownership.h), and the call raises
// OfficeNotAnswering. When that process is not known, or is in the user's hands, the calling
// thread walks away from the call: that Office is left running, with the thread that waits for
// its answer, until it ends or the program does.
//
// Office's objects never reach the calling thread as pointers it could call: a call returns
// them as OfficeObject, which only work on their instance's thread can dereference and which is
// released there; what else a call returns is a plain value or a text, and any other type is
// refused when it compiles. The work of a call is a function without captures, given copies of
// its arguments, so that a call walked away from holds nothing of its caller's frame.
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <vector>

#include "batch_print/office/core/office_failure_reason.h"
#include "batch_print/office/core/office_time_limits.h"
#include "batch_print/office/office_process.h"
#include "win32/apartment_thread.h"
#include "win32/com_variant.h"

struct IDispatch;

namespace batch_print {

using OfficeObject = win32::apartment_ptr<IDispatch>;
using InOffice = win32::apartment_thread::here;

// Told, on the calling thread, when a call has waited 5 s for "Word" or "Excel".
class OfficeWaitListener {
public:
    virtual ~OfficeWaitListener() = default;
    virtual void waiting_for(const wchar_t* program) = 0;
};

class StopRequestEvent;

// What a run gives the Office calls it makes. Its stop gives up a call that waits past its
// notice: at once when the listener was told already, else at the notice; a call that Office
// answers before the notice finishes, as every copy in progress does when the run stops. The
// listener is told of a long wait (and the waiting Office's own visible window, if it has one, is
// brought to the front once as well). Either may be missing.
struct OfficeAttention {
    const StopRequestEvent* stop = nullptr;
    OfficeWaitListener* listener = nullptr;
};

// A call that did not return within its limit, or that a stop gave up.
class OfficeNotAnswering : public std::runtime_error {
public:
    OfficeNotAnswering(const std::wstring& program, bool stopped, DWORD limit_ms, std::u16string office_note);
    std::u16string reason() const;
    // Whether the Office was ended (and its process id) or left running.
    const std::u16string& office_note() const { return office_note_; }

private:
    std::wstring program_;
    bool stopped_;
    DWORD limit_ms_;
    std::u16string office_note_;
};

namespace office_call_detail {

// What a call's work may give back, as the calling thread receives it: nothing, a plain value,
// a text, or an object of Office's, kept as an OfficeObject. Nothing else has a `received`, so
// any other result (a raw interface pointer, another com_ptr, a struct holding one) is refused.
template <typename Result, typename = void>
struct received {};
template <>
struct received<void> {
    using type = void;
};
template <typename Result>
struct received<Result, std::enable_if_t<std::is_arithmetic_v<Result> || std::is_enum_v<Result>>> {
    using type = Result;
    static Result keep(const InOffice&, Result result) { return result; }
};
template <typename Text>
struct text_received {
    using type = Text;
    static Text keep(const InOffice&, Text&& text) { return std::move(text); }
};
template <>
struct received<std::wstring> : text_received<std::wstring> {};
template <>
struct received<std::u16string> : text_received<std::u16string> {};
// The names of a collection's members and the like.
template <>
struct received<std::vector<std::wstring>> : text_received<std::vector<std::wstring>> {};
template <>
struct received<OfficeObject> {
    using type = OfficeObject;
    static OfficeObject keep(const InOffice&, OfficeObject&& object) { return std::move(object); }
};
template <>
struct received<win32::com_ptr<IDispatch>> {
    using type = OfficeObject;
    static OfficeObject keep(const InOffice& here, win32::com_ptr<IDispatch>&& object) {
        return OfficeObject(here, std::move(object));
    }
};

template <typename Result, typename = void>
inline constexpr bool may_cross = false;
template <typename Result>
inline constexpr bool may_cross<Result, std::void_t<typename received<Result>::type>> = true;

template <typename Result>
struct outcome {
    std::optional<std::conditional_t<std::is_void_v<Result>, bool, Result>> value;
    std::exception_ptr error;
};

// An argument the work keeps a copy of: nothing that points into the caller's frame.
template <typename Argument>
inline constexpr bool held_by_value =
    !std::is_pointer_v<Argument> && !std::is_member_pointer_v<Argument> &&
    !std::is_same_v<Argument, std::wstring_view> && !std::is_same_v<Argument, std::string_view>;

}  // namespace office_call_detail

// What became of the process behind a call that was given up: its id when it was ended; else
// whether it was left because it is, or may be, the user's, or because it is not known.
struct ProcessFate {
    DWORD ended = 0;
    bool in_users_hands = false;
};

// One Office instance that the tool talks to: its program, its process when known, the apartment
// its objects live in, and what the tool holds in it.
class OfficeInstance {
public:
    // kind: Word's or Excel's object model; the instance is named after it ("Word", "Excel")
    // until served_by names the program that serves it.
    explicit OfficeInstance(OfficeProgram kind);
    OfficeInstance(OfficeInstance&&) noexcept = default;
    OfficeInstance& operator=(OfficeInstance&&) noexcept = default;

    // "Word", "Excel", "WPS 文字", "WPS 表格": the name a waiting run, a failure and the record give.
    const std::wstring& program() const { return program_; }
    // Word or Excel itself, told by its program (WINWORD.EXE, EXCEL.EXE), not by its identifier.
    bool office_itself() const { return office_itself_; }
    // Names the instance after the program that serves it ("WINWORD.EXE", "wps.exe").
    void served_by(const std::wstring& program_file);
    const OfficeProcess& process() const { return process_; }

    // Creates the Office object on a new thread of its own and learns the process it lives in.
    // A creation that does not return in time ends the one new process of the server program,
    // if it can tell which and it shows no window of its own.
    OfficeObject create(const wchar_t* prog_id);
    // A thread for calls to an Office that is already running (the user's): its process stays
    // unknown, so a call it does not answer is walked away from, and it is never ended.
    void start_calls();

    // Runs work(here, copies of arguments...) on the instance's thread within the limit of its
    // kind, and returns what it returns (a com_ptr<IDispatch> as an OfficeObject). Raises what
    // the work raised, or OfficeNotAnswering.
    template <typename Work, typename... Arguments>
    auto call(OfficeCall kind, Work work, Arguments... arguments);

    // Lets go of an object and waits, within the limit, until the instance has released it.
    void release(OfficeObject& object) noexcept;

    // The stop and the listener of the run that makes the following calls.
    void attend(OfficeAttention attention) noexcept { attention_ = attention; }
    OfficeAttention attention() const noexcept { return attention_; }

    // False once the tool walked away from a call that did not return: the instance's objects are
    // left as they are, and nothing more is asked of it.
    bool answering() const { return calls_ && !calls_->abandoned(); }

    // The files (full names) the tool opened in the instance and holds; only these may it close
    // or save.
    void holds(const std::wstring& file);
    void lets_go_of(const std::wstring& file);
    bool holds_file(const std::wstring& file) const;
    // What the latest look at the files open in the instance found; nothing: they could not be
    // listed.
    void saw_open_files(std::optional<std::vector<std::u16string>> files) { open_files_ = std::move(files); }
    // Whether the instance is still the tool's own by what is known now: started by the tool,
    // no window of its own shown, no file open but the tool's when last looked. Asked before
    // every quit and every end of its process.
    bool tools_own() const noexcept;
    // Ends the process if it is still the tool's own.
    ProcessFate end() const noexcept;
    // Lets go of the process and of the thread; the thread ends once the objects are released.
    void forget() {
        process_ = OfficeProcess();
        calls_.reset();
    }

private:
    // Watches one call: raises OfficeNotAnswering when the instance stopped answering, or when
    // the call passed its limit or was stopped. end: ends the process the call waits for, if it
    // may; by default the instance's own.
    class Watch;
    template <typename Work, typename... Arguments>
    auto call_ending(OfficeCall kind, std::function<ProcessFate()> end, Work work, Arguments... arguments);

    OfficeProgram kind_;
    std::wstring program_;
    bool office_itself_ = false;
    OfficeProcess process_;
    OfficeAttention attention_;
    std::unique_ptr<win32::apartment_thread> calls_;
    std::vector<std::u16string> tools_files_;
    // Unknown until the tool started the process (nothing is open in it then) or looked.
    std::optional<std::vector<std::u16string>> open_files_;
};

class OfficeInstance::Watch {
public:
    Watch(const OfficeInstance& office, OfficeCall kind, std::function<ProcessFate()> end);
    Watch(const Watch&) = delete;
    Watch& operator=(const Watch&) = delete;
    // Returns once the work has run; raises OfficeNotAnswering when it was given up.
    void wait(const win32::apartment_thread::work& work);

private:
    [[noreturn]] void give_up(const win32::apartment_thread::work& work, bool stopped);

    const OfficeInstance& office_;
    const DWORD limit_ms_;
    std::function<ProcessFate()> end_;
    // A stop requested before the call began is the run's, not this call's: the call finishes.
    const bool stop_counts_;
};

template <typename Work, typename... Arguments>
auto OfficeInstance::call(OfficeCall kind, Work work, Arguments... arguments) {
    return call_ending(kind, {}, std::move(work), std::move(arguments)...);
}

template <typename Work, typename... Arguments>
auto OfficeInstance::call_ending(OfficeCall kind, std::function<ProcessFate()> end, Work work, Arguments... arguments) {
    static_assert(std::is_empty_v<Work> || std::is_function_v<std::remove_pointer_t<Work>>,
                  "the work of an Office call captures nothing: what it needs is passed as arguments");
    static_assert((office_call_detail::held_by_value<Arguments> && ...),
                  "an Office call's arguments are copied into its work: no pointers or views");
    using Raw = std::invoke_result_t<Work&, const InOffice&, Arguments&...>;
    static_assert(!std::is_same_v<Raw, win32::unique_variant>,
                  "a VARIANT from Office may hold one of its objects: the work converts it");
    static_assert(office_call_detail::may_cross<Raw>,
                  "an Office call returns nothing, a plain value, a text or an Office object (com_ptr<IDispatch>)");
    using Received = office_call_detail::received<Raw>;
    using Result = typename Received::type;

    Watch watch(*this, kind, std::move(end));
    auto outcome = std::make_shared<office_call_detail::outcome<Result>>();
    const auto piece = calls_->hand_over(
        [outcome, work, held = std::make_tuple(std::move(arguments)...)](const InOffice& here) mutable {
            try {
                if constexpr (std::is_void_v<Raw>) {
                    std::apply([&](auto&... values) { work(here, values...); }, held);
                    outcome->value.emplace(true);
                } else {
                    outcome->value.emplace(
                        Received::keep(here, std::apply([&](auto&... values) { return work(here, values...); }, held)));
                }
            } catch (...) {
                outcome->error = std::current_exception();
            }
        });
    watch.wait(*piece);
    if (outcome->error) std::rethrow_exception(outcome->error);
    if constexpr (!std::is_void_v<Raw>) return std::move(*outcome->value);
}

}  // namespace batch_print
