#pragma once
// The calls to an Office instance: each made on the instance's own thread (a COM apartment with
// the program's message filter) while the window's thread waits for it, handling its messages,
// so handlers may run in the middle of a call: they must not start another run nor destroy what
// the run is using.
//
// Every call is bounded (batch_print/core/office_call_limits.h, scaled by the environment
// variable GRAVELIN_OFFICE_TIMEOUT_SCALE): when one has not returned in time, the Office process
// that the tool created for it is ended (never a Word or Excel of the user's), and the call
// raises OfficeNotAnswering. When that process is not known (a launcher started Office, or the
// Office is the user's), the window's thread walks away from the call: that Office is left
// running, with the thread that waits for its answer, until it ends or the program does.
//
// Office's objects never reach the window's thread as pointers it could call: a call returns
// them as OfficeObject, which only work on their instance's thread can dereference and which is
// released there. The work of a call is a function without captures, given copies of its
// arguments, so that a call walked away from holds nothing of its caller's frame.
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>

#include "batch_print/core/office_call_limits.h"
#include "batch_print/office/office_process.h"
#include "win32/apartment_thread.h"
#include "win32/com_variant.h"

struct IDispatch;

namespace batch_print {

using OfficeObject = win32::apartment_ptr<IDispatch>;
using InOffice = win32::apartment_thread::here;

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

// What a call's work gives back, as the window's thread receives it: an object of Office's is
// kept as an OfficeObject.
template <typename Result>
struct received {
    using type = Result;
    static Result keep(const InOffice&, Result&& result) { return std::move(result); }
};
template <>
struct received<void> {
    using type = void;
};
template <>
struct received<win32::com_ptr<IDispatch>> {
    using type = OfficeObject;
    static OfficeObject keep(const InOffice& here, win32::com_ptr<IDispatch>&& object) {
        return OfficeObject(here, std::move(object));
    }
};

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

// One Office instance that the tool talks to: its program, its process when known, and the
// apartment its objects live in.
class OfficeInstance {
public:
    // program: "Word" or "Excel", the name a waiting run and a failure give.
    explicit OfficeInstance(std::wstring program) : program_(std::move(program)) {}
    OfficeInstance(OfficeInstance&&) noexcept = default;
    OfficeInstance& operator=(OfficeInstance&&) noexcept = default;

    const std::wstring& program() const { return program_; }
    const OfficeProcess& process() const { return process_; }

    // Creates the Office object on a new thread of its own and learns the process it lives in.
    // A creation that does not return in time ends the one new process of the server program,
    // if it can tell which.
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

    // False once the tool walked away from a call that did not return: the instance's objects are
    // left as they are, and nothing more is asked of it.
    bool answering() const { return calls_ && !calls_->abandoned(); }
    // Ends the tool's own process of it (see OfficeProcess::end).
    bool end() const noexcept { return process_.end(); }
    // The instance turned out to be the user's own: its process is never ended, and a call it does
    // not answer is walked away from.
    void disown_process() { process_ = OfficeProcess(); }
    // Lets go of the process and of the thread; the thread ends once the objects are released.
    void forget() {
        process_ = OfficeProcess();
        calls_.reset();
    }

private:
    // Watches one call: raises OfficeNotAnswering when the instance stopped answering, or when
    // the call passed its limit or was stopped. end: ends the process the call waits for, and
    // returns its id (0: none ended); by default the instance's own.
    class Watch;
    template <typename Work, typename... Arguments>
    auto call_ending(OfficeCall kind, std::function<DWORD()> end, Work work, Arguments... arguments);

    std::wstring program_;
    OfficeProcess process_;
    std::unique_ptr<win32::apartment_thread> calls_;
};

class OfficeInstance::Watch {
public:
    Watch(const OfficeInstance& office, OfficeCall kind, std::function<DWORD()> end);
    Watch(const Watch&) = delete;
    Watch& operator=(const Watch&) = delete;
    ~Watch();
    void wait(const win32::apartment_thread::work& work);

private:
    struct State;
    std::unique_ptr<State> state_;
};

template <typename Work, typename... Arguments>
auto OfficeInstance::call(OfficeCall kind, Work work, Arguments... arguments) {
    return call_ending(kind, {}, std::move(work), std::move(arguments)...);
}

template <typename Work, typename... Arguments>
auto OfficeInstance::call_ending(OfficeCall kind, std::function<DWORD()> end, Work work, Arguments... arguments) {
    static_assert(std::is_empty_v<Work> || std::is_function_v<std::remove_pointer_t<Work>>,
                  "the work of an Office call captures nothing: what it needs is passed as arguments");
    static_assert((office_call_detail::held_by_value<Arguments> && ...),
                  "an Office call's arguments are copied into its work: no pointers or views");
    using Raw = std::invoke_result_t<Work&, const InOffice&, Arguments&...>;
    static_assert(!std::is_same_v<Raw, win32::unique_variant>,
                  "a VARIANT from Office may hold one of its objects: the work converts it");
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
