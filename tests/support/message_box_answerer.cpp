#include "message_box_answerer.h"

namespace test_support {
namespace {
thread_local MessageBoxAnswerer* current = nullptr;

std::wstring window_text(HWND window) {
    const int length = ::GetWindowTextLengthW(window);
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    text.resize(static_cast<size_t>(::GetWindowTextW(window, text.data(), length + 1)));
    return text;
}
}  // namespace

bool is_message_box(HWND window) {
    wchar_t class_name[16] = {};
    ::GetClassNameW(window, class_name, 16);
    return std::wstring(class_name) == L"#32770" && ::GetDlgItem(window, 0xFFFF) != nullptr;
}

SeenBox read_message_box(HWND box) { return {window_text(box), window_text(::GetDlgItem(box, 0xFFFF))}; }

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
