#include "batch_print/office/office_call.h"

#include <atomic>

#include "win32/com_call_limit.h"
#include "win32/com_dispatch.h"
#include "win32/com_error.h"
#include "win32/message_pump.h"
#include "win32/wide.h"

namespace batch_print {
namespace {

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

// How often the window's thread looks at a call's limit while it waits (handling its messages).
constexpr DWORD kCallCheckPeriodMs = 100;

// A new object of the class registered under the identifier, found as COM finds it (the user's
// classes too).
win32::com_ptr<IDispatch> create_registered(const std::wstring& prog_id) {
    const std::optional<CLSID> class_id = registered_class(prog_id);
    if (!class_id) throw win32::com_error(L"class of \"" + prog_id + L"\"", CO_E_CLASSSTRING);
    win32::com_ptr<IDispatch> object;
    win32::check_hresult(::CoCreateInstance(*class_id, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER,
                                            IID_IDispatch, object.put_void()),
                         L"starting \"" + prog_id + L"\"");
    return object;
}

}  // namespace

OfficeNotAnswering::OfficeNotAnswering(const std::wstring& program, bool stopped, DWORD limit_ms,
                                       std::u16string office_note)
    : std::runtime_error("Office did not answer"),
      program_(program),
      stopped_(stopped),
      limit_ms_(limit_ms),
      office_note_(std::move(office_note)) {}

std::u16string OfficeNotAnswering::reason() const {
    if (stopped_) return u"已停止";
    const std::wstring seconds = std::to_wstring((limit_ms_ + 999) / 1000);
    return win32::u16(program_ + L" 在 " + seconds + L" 秒内没有响应");
}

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

// The limit of one call, with the process it ends past the limit.
struct OfficeInstance::Watch::State {
    State(const OfficeInstance& instance, OfficeCall kind, std::function<DWORD()> end_process)
        : office(instance),
          limit_ms(office_call_limit_ms(kind, timeout_scale())),
          end(std::move(end_process)),
          limit(
              limit_ms,
              [this] {
                  ended_process = end();
                  return ended_process != 0;
              },
              kOfficeWaitNoticeMs,
              [this] {
                  office.process().bring_window_to_front();
                  if (wait_listener) wait_listener->waiting_for(office.program().c_str());
              }) {}

    const OfficeInstance& office;
    const DWORD limit_ms;
    const std::function<DWORD()> end;
    std::atomic<DWORD> ended_process{0};
    win32::com_call_limit limit;
};

OfficeInstance::Watch::Watch(const OfficeInstance& office, OfficeCall kind, std::function<DWORD()> end) {
    if (!office.answering())
        throw OfficeNotAnswering(office.program(), false, office_call_limit_ms(kind, timeout_scale()),
                                 left_running_note(office.program()));
    if (!end) end = [&office] { return office.end() ? office.process().id() : DWORD{0}; };
    state_ = std::make_unique<State>(office, kind, std::move(end));
}

OfficeInstance::Watch::~Watch() = default;

// Past the limit (or on a stop) the process is ended, so that the call returns with a failure.
// When no process was ended, or the call still does not return a while after it was, this
// thread walks away from it: the instance's thread is abandoned, waiting in the call.
void OfficeInstance::Watch::wait(const win32::apartment_thread::work& work) {
    win32::com_call_limit& limit = state_->limit;
    const OfficeInstance& office = state_->office;
    const DWORD grace_ms = office_call_limit_ms(OfficeCall::Other, timeout_scale());
    DWORD settled_at = 0;
    bool walked_away = false;
    while (!win32::wait_handling_messages({work.done.get()}, kCallCheckPeriodMs)) {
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
        office.calls_->abandon();
        throw OfficeNotAnswering(office.program(), limit.cancelled(), state_->limit_ms,
                                 left_running_note(office.program()));
    }
    if (limit.ended()) {
        limit.wait_until_settled();
        const DWORD ended = state_->ended_process;
        throw OfficeNotAnswering(office.program(), limit.cancelled(), state_->limit_ms,
                                 ended ? ended_note(office.program(), ended) : left_running_note(office.program()));
    }
}

void OfficeInstance::start_calls() { calls_ = std::make_unique<win32::apartment_thread>(); }

OfficeObject OfficeInstance::create(const wchar_t* prog_id) {
    start_calls();
    const ServerProcessWatch watch(prog_id);
    OfficeObject object = call_ending(
        OfficeCall::StartOrOpen,
        [&watch] {
            OfficeProcess started;
            started.adopt(watch.new_process());
            return started.end() ? started.id() : DWORD{0};
        },
        [](const InOffice&, const std::wstring& id) { return create_registered(id); }, std::wstring(prog_id));
    process_.adopt(watch.new_process());
    return object;
}

void OfficeInstance::release(OfficeObject& object) noexcept {
    if (!object) return;
    object.reset();
    if (!answering()) return;  // dropped for good
    try {
        call(OfficeCall::Other, [](const InOffice&) {});  // queued after the release
    } catch (...) {
        // Letting go is cleanup: a release given up has ended its process, and the caller goes on.
    }
}

}  // namespace batch_print
