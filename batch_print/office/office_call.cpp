#include "batch_print/office/office_call.h"

#include <vector>

#include "batch_print/office/core/office_ownership.h"
#include "batch_print/office/core/office_servers.h"
#include "batch_print/office/stop_request_event.h"
#include "common/path_comparison.h"
#include "win32/com_dispatch.h"
#include "win32/com_error.h"
#include "win32/message_loops.h"
#include "win32/one_shot_timer.h"
#include "win32/wide.h"

namespace batch_print {
namespace {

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
std::u16string left_running_note(const std::wstring& program, const ProcessFate& fate) {
    if (fate.in_users_hands) return left_in_users_hands_note(win32::u16(program));
    return win32::u16(program + L" left running (process not identified)");
}

using OpenFiles = std::optional<std::vector<std::u16string>>;

// The ownership policy on what is known now of the process and of the files in it.
bool is_tools_own(const OfficeProcess& process, const OpenFiles& open_files,
                  const std::vector<std::u16string>& tools_files) noexcept {
    try {
        return is_tools_instance({process.known(), process.shows_window_of_its_own(), open_files}, tools_files);
    } catch (...) {
        return false;  // for want of memory: not shown to be the tool's
    }
}

// Ends the process only when it is the tool's own.
ProcessFate end_if_tools_own(const OfficeProcess& process, const OpenFiles& open_files,
                             const std::vector<std::u16string>& tools_files) noexcept {
    if (!process.known()) return {};
    if (!is_tools_own(process, open_files, tools_files)) return {0, true};
    return {process.end() ? process.id() : DWORD{0}, false};
}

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

OfficeInstance::Watch::Watch(const OfficeInstance& office, OfficeCall kind, std::function<ProcessFate()> end)
    : office_(office),
      limit_ms_(office_call_limit_ms(kind, timeout_scale())),
      end_(std::move(end)),
      stop_counts_(office.attention_.stop && !office.attention_.stop->requested()) {
    if (!office.answering())
        throw OfficeNotAnswering(
            office.program(), false, limit_ms_,
            left_running_note(office.program(), {0, office.process().known() && !office.tools_own()}));
    if (!end_) end_ = [&office] { return office.end(); };
}

// One wait on the call done, its limit, its notice and the run's stop. The done event comes
// first among them, so a call that returned is never taken for one past its limit; the timers
// go with this frame before the caller reads the outcome.
void OfficeInstance::Watch::wait(const win32::apartment_thread::work& work) {
    const win32::one_shot_timer limit(limit_ms_);
    const win32::one_shot_timer notice(kOfficeWaitNoticeMs);
    const OfficeAttention attention = office_.attention_;
    bool noticed = false;
    bool stopped = false;
    for (;;) {
        std::vector<HANDLE> ends{work.done.get(), limit.handle()};
        if (!noticed) ends.push_back(notice.handle());
        if (stop_counts_ && !stopped) ends.push_back(attention.stop->requested_event());
        const auto woke = win32::wait_for_any_handling_messages(ends);
        if (!woke) give_up(work, false);  // the wait itself failed: as past the limit
        const HANDLE end = ends[*woke];
        if (end == work.done.get()) return;
        if (end == limit.handle()) give_up(work, false);
        if (end == notice.handle()) {
            noticed = true;
            office_.process().bring_window_to_front();
            if (attention.listener) {
                try {
                    attention.listener->waiting_for(office_.program().c_str());
                } catch (...) {
                    // The notice only informs; the call goes on waiting within its limit.
                }
            }
        } else {
            stopped = true;
        }
        if (noticed && stopped) give_up(work, true);
    }
}

// The process is ended, so that the call returns with a failure. When no process was ended, or
// the call still does not return a while after it was, this thread walks away from it: the
// instance's thread is abandoned, waiting in the call.
void OfficeInstance::Watch::give_up(const win32::apartment_thread::work& work, bool stopped) {
    ProcessFate fate;
    try {
        fate = end_();
    } catch (...) {
        // Taken as no process ended: the call is walked away from.
    }
    const DWORD grace_ms = office_call_limit_ms(OfficeCall::Other, timeout_scale());
    if (!fate.ended || !win32::wait_handling_messages({work.done.get()}, grace_ms)) {
        office_.calls_->abandon();
        throw OfficeNotAnswering(office_.program(), stopped, limit_ms_, left_running_note(office_.program(), fate));
    }
    throw OfficeNotAnswering(office_.program(), stopped, limit_ms_, ended_note(office_.program(), fate.ended));
}

OfficeInstance::OfficeInstance(OfficeProgram kind)
    : kind_(kind), program_(kind == OfficeProgram::Word ? L"Word" : L"Excel"), office_itself_(true) {}

void OfficeInstance::served_by(const std::wstring& program_file) {
    program_ = win32::wide(office_program_name(kind_, win32::u16(program_file)));
    office_itself_ = is_office_itself(kind_, win32::u16(program_file));
}

void OfficeInstance::holds(const std::wstring& file) { tools_files_.push_back(win32::u16(file)); }

void OfficeInstance::lets_go_of(const std::wstring& file) {
    std::erase_if(tools_files_, [&](const std::u16string& held) { return paths::same_path(held, win32::u16(file)); });
}

bool OfficeInstance::holds_file(const std::wstring& file) const {
    return find_open_file(tools_files_, win32::u16(file)).has_value();
}

bool OfficeInstance::tools_own() const noexcept { return is_tools_own(process_, open_files_, tools_files_); }

ProcessFate OfficeInstance::end() const noexcept { return end_if_tools_own(process_, open_files_, tools_files_); }

void OfficeInstance::start_calls() { calls_ = std::make_unique<win32::apartment_thread>(); }

// A process the tool has just started holds no file yet.
OfficeObject OfficeInstance::create(const wchar_t* prog_id) {
    start_calls();
    const ServerProcessWatch watch(prog_id);
    served_by(watch.serving_program_file());
    OfficeObject object = call_ending(
        OfficeCall::StartOrOpen,
        [&watch] {
            OfficeProcess started;
            started.adopt(watch.new_process());
            return end_if_tools_own(started, std::vector<std::u16string>{}, {});
        },
        [](const InOffice&, const std::wstring& id) { return create_registered(id); }, std::wstring(prog_id));
    process_.adopt(watch.new_process());
    if (process_.known()) open_files_.emplace();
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
