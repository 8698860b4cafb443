/*
 * Runs a hidden window on its own thread that stands in for the shell's notification area. Each
 * WM_COPYDATA is checked, turned into an IconCall, answered from the set of icons held, and
 * recorded. Tests steer the answers and read the record from their own thread, so that shared
 * state is guarded by one mutex. The constructor returns once the window exists, and the
 * destructor closes it and joins the thread.
 */
#include "test_notification_area.h"

#include <shellapi.h>

#include <stdexcept>

namespace gravelin_test {
namespace {

constexpr wchar_t kTrayClass[] = L"Shell_TrayWnd";

// Wine's platform-independent form of NOTIFYICONDATAW, as its shell32 sends it; the icon's
// bitmaps follow it.
struct WineNotifyData {
    // A window handle sent as 32 bits; on_copy_data widens it again before comparing it with the
    // sender.
    LONG owner;
    UINT id;
    UINT flags;
    UINT callback_message;
    WCHAR tip[128];
    DWORD state;
    DWORD state_mask;
    WCHAR info[256];
    UINT timeout_or_version;
    WCHAR info_title[64];
    DWORD info_flags;
    GUID guid;
    UINT width;
    UINT height;
    UINT planes;
    UINT bits_per_pixel;
};

// Stops at the terminator or at the field's end, so a 64-character title without a terminator
// gives 64 characters and nothing beyond the array is read.
template <std::size_t Size>
std::wstring text_of(const WCHAR (&field)[Size]) {
    std::size_t length = 0;
    while (length < Size && field[length]) ++length;
    return std::wstring(field, length);
}

}  // namespace

TestNotificationArea::TestNotificationArea(Answer answer)
    : answer_(answer), ready_(::CreateEventW(nullptr, TRUE, FALSE, nullptr)) {
    // Started in the body, when all members are initialised. The wait that follows makes window_
    // readable here, because the thread sets the event only after writing it.
    thread_ = std::thread([this] { run(); });
    ::WaitForSingleObject(ready_, INFINITE);
    // A constructor that throws gets no destructor call, so the thread is joined and the event
    // closed by hand; destroying a joinable std::thread would end the program.
    if (!window_) {
        thread_.join();
        ::CloseHandle(ready_);
        throw std::runtime_error("the test's notification area could not be made");
    }
}

// Only the thread that made a window can destroy it, hence the posted message. WM_CLOSE leads to
// WM_DESTROY, that to WM_QUIT, which ends the loop in run and lets the join return.
TestNotificationArea::~TestNotificationArea() {
    ::PostMessageW(window_, WM_CLOSE, 0, 0);
    thread_.join();
    ::CloseHandle(ready_);
}

// The window is made on this thread because its messages go to the thread that created it.
void TestNotificationArea::run() {
    WNDCLASSEXW type{};
    type.cbSize = sizeof(type);
    type.lpfnWndProc = procedure;
    type.hInstance = ::GetModuleHandleW(nullptr);
    type.lpszClassName = kTrayClass;
    ::RegisterClassExW(&type);
    // Top-most, so that it comes before Wine's own area in the search.
    window_ = ::CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, kTrayClass, nullptr, WS_POPUP, 0, 0, 0, 0, nullptr,
                                nullptr, ::GetModuleHandleW(nullptr), this);
    ::SetEvent(ready_);
    // The event is already set at this point, so the constructor wakes on failure too and finds
    // window_ null.
    if (!window_) return;
    MSG message;
    while (::GetMessageW(&message, nullptr, 0, 0) > 0) ::DispatchMessageW(&message);
}

LRESULT CALLBACK TestNotificationArea::procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    // The object's pointer comes in as the last argument of CreateWindowExW and is kept with the
    // window. Messages that arrive before this one find no pointer and take the default handling.
    if (message == WM_NCCREATE)
        ::SetWindowLongPtrW(window, GWLP_USERDATA,
                            reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(lparam)->lpCreateParams));
    auto* self = reinterpret_cast<TestNotificationArea*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
    if (self && message == WM_COPYDATA)
        return self->on_copy_data(reinterpret_cast<HWND>(wparam), *reinterpret_cast<COPYDATASTRUCT*>(lparam));
    if (message == WM_CLOSE) {
        ::DestroyWindow(window);
        return 0;
    }
    if (message == WM_DESTROY) ::PostQuitMessage(0);
    return ::DefWindowProcW(window, message, wparam, lparam);
}

LRESULT TestNotificationArea::on_copy_data(HWND sender, const COPYDATASTRUCT& data) {
    const std::lock_guard lock(mutex_);
    const auto* icon = static_cast<const WineNotifyData*>(data.lpData);
    // The size is tested first, so the owner is read only if the whole layout is there. More bytes
    // are accepted because the bitmaps follow the layout.
    const bool trusted =
        data.cbData >= sizeof(WineNotifyData) && icon && LongToHandle(icon->owner) == sender && ::IsWindow(sender);
    if (!trusted) {
        ++refused_;
        return FALSE;
    }
    // The sender's data is valid only while this message is handled, so the texts are copied out.
    IconCall call;
    call.code = static_cast<DWORD>(data.dwData);
    call.owner = sender;
    call.id = icon->id;
    call.flags = icon->flags;
    call.callback_message = icon->callback_message;
    call.tip = text_of(icon->tip);
    call.info_title = text_of(icon->info_title);
    call.info = text_of(icon->info);
    call.info_flags = icon->info_flags;
    // Runs under the lock taken above, so answer must not lock mutex_ itself. The call is recorded
    // whether it was accepted or not.
    call.accepted = answer(call);
    calls_.push_back(call);
    return call.accepted;
}

bool TestNotificationArea::answer(const IconCall& call) {
    // Returns before touching any state, so the icons held and the count of changes to refuse are
    // the same when the answer goes back to Accept.
    if (answer_ == Answer::Refuse) return false;
    // An icon is known by window and id together, so two windows may use the same id.
    const std::pair icon{call.owner, call.id};
    const bool held = icons_.count(icon) > 0;
    switch (call.code) {
        case NIM_ADD:
            if (held) return false;
            icons_.insert(icon);
            return true;
        case NIM_DELETE:
            if (!held || refuse_deletes_) return false;
            icons_.erase(icon);
            return true;
        case NIM_MODIFY:
            // Only a change to an icon that is held uses up the count. After refuse_changes(2),
            // two such changes fail and the third succeeds.
            if (held && changes_to_refuse_ > 0) {
                --changes_to_refuse_;
                return false;
            }
            return held;
        default: return held;
    }
}

// The recorded calls stay. Changes to a forgotten icon are refused until its owner adds it again.
void TestNotificationArea::forget_icons() {
    const std::lock_guard lock(mutex_);
    icons_.clear();
}

void TestNotificationArea::refuse_deletes() {
    const std::lock_guard lock(mutex_);
    refuse_deletes_ = true;
}

// Replaces what is left of an earlier count instead of adding to it.
void TestNotificationArea::refuse_changes(int count) {
    const std::lock_guard lock(mutex_);
    changes_to_refuse_ = count;
}

std::size_t TestNotificationArea::icons_held() const {
    const std::lock_guard lock(mutex_);
    return icons_.size();
}

void TestNotificationArea::set_answer(Answer answer) {
    const std::lock_guard lock(mutex_);
    answer_ = answer;
}

// The search starts at the top of the window order, so a window of this class lying higher makes
// this false.
bool TestNotificationArea::found_first() const {
    return ::FindWindowExW(nullptr, nullptr, kTrayClass, nullptr) == window_;
}

// Returns a copy made under the lock, which later calls do not alter.
std::vector<IconCall> TestNotificationArea::calls() const {
    const std::lock_guard lock(mutex_);
    return calls_;
}

int TestNotificationArea::refused_calls() const {
    const std::lock_guard lock(mutex_);
    return refused_;
}

// The event takes the low word of lParam and the id the high word, so the id must fit in 16 bits.
// On a 1920 by 1080 screen the anchor is 1900, 1060. The message is posted, so this returns
// without waiting for the owner to handle it.
void TestNotificationArea::send_event(const IconCall& added, UINT event) {
    RECT screen{};
    ::GetWindowRect(::GetDesktopWindow(), &screen);
    // The anchor: where an icon sits, in the screen's bottom right corner.
    ::PostMessageW(added.owner, added.callback_message, MAKEWPARAM(screen.right - 20, screen.bottom - 20),
                   MAKELPARAM(event, added.id));
}

// Goes by the code and flags alone and does not look at accepted. Repeated tips are kept.
std::vector<std::wstring> tips(const std::vector<IconCall>& calls) {
    std::vector<std::wstring> seen;
    for (const IconCall& call : calls)
        if ((call.code == NIM_ADD || call.code == NIM_MODIFY) && (call.flags & NIF_TIP)) seen.push_back(call.tip);
    return seen;
}

// A change with NIF_INFO and an empty text takes a notice away, so it is not counted as one.
std::vector<IconCall> notices(const std::vector<IconCall>& calls) {
    std::vector<IconCall> seen;
    for (const IconCall& call : calls)
        if (call.code == NIM_MODIFY && (call.flags & NIF_INFO) && !call.info.empty()) seen.push_back(call);
    return seen;
}

}  // namespace gravelin_test
