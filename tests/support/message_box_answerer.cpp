/*
 * Answers message boxes from inside the thread that shows them, which is blocked in the box's own
 * modal loop meanwhile. The hook marks a box, records it, picks a button and posts the click,
 * which the box handles once that loop runs again.
 */
#include "message_box_answerer.h"

#include "win32/window_text.h"

namespace test_support {
namespace {
// A hook procedure gets no user data, so this pointer leads it to its object. One answerer at a
// time may live on a thread, since a second would replace it.
thread_local MessageBoxAnswerer* current = nullptr;

}  // namespace

bool is_message_box(HWND window) {
    wchar_t class_name[16] = {};
    ::GetClassNameW(window, class_name, 16);
    return std::wstring(class_name) == L"#32770" && ::GetDlgItem(window, 0xFFFF) != nullptr;
}

SeenBox read_message_box(HWND box) { return {win32::window_text(box), win32::window_text(::GetDlgItem(box, 0xFFFF))}; }

MessageBoxAnswerer::MessageBoxAnswerer(std::deque<int> buttons) : buttons_(std::move(buttons)) {
    current = this;
    hook_ = ::SetWindowsHookExW(WH_CBT, &MessageBoxAnswerer::hook, nullptr, ::GetCurrentThreadId());
}

MessageBoxAnswerer::~MessageBoxAnswerer() {
    ::UnhookWindowsHookEx(hook_);
    current = nullptr;
}

LRESULT CALLBACK MessageBoxAnswerer::hook(int code, WPARAM wparam, LPARAM lparam) {
    auto* self = current;
    if (code == HCBT_ACTIVATE && self) {
        const auto box = reinterpret_cast<HWND>(wparam);
        // The same box can be activated again; the property keeps it from being recorded twice and
        // from using up another button.
        if (is_message_box(box) && ::GetPropW(box, L"test.answered") == nullptr) {
            ::SetPropW(box, L"test.answered", reinterpret_cast<HANDLE>(1));
            self->seen_.push_back(read_message_box(box));
            int button = IDOK;
            if (!self->buttons_.empty()) {
                button = self->buttons_.front();
                self->buttons_.pop_front();
            } else if (!::GetDlgItem(box, IDOK)) {
                button = IDCANCEL;
            }
            ::PostMessageW(box, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED),
                           reinterpret_cast<LPARAM>(::GetDlgItem(box, button)));
        }
    }
    return ::CallNextHookEx(nullptr, code, wparam, lparam);
}

}  // namespace test_support
