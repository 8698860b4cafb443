/*
 * Builds keyboard events and sends them through SendInput, which delivers to whichever window is
 * in the foreground. So bring_to_front has to have returned true before press_key, or the keys
 * land elsewhere. Afterwards focus_of reads where the focus went, and key_name labels the press in
 * test output.
 */
#include "keyboard_input.h"

#include <vector>

#include "eventually.h"

namespace test_support {
namespace {

INPUT key_input(WORD key, bool up) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = key;
    input.ki.wScan = static_cast<WORD>(::MapVirtualKeyW(key, MAPVK_VK_TO_VSC));
    input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    return input;
}

}  // namespace

bool bring_to_front(HWND window) {
    ::SetForegroundWindow(window);
    return eventually([&] { return ::GetForegroundWindow() == window; });
}

void press_key(WORD key, std::initializer_list<WORD> held) {
    std::vector<INPUT> inputs;
    for (WORD modifier : held) inputs.push_back(key_input(modifier, false));
    inputs.push_back(key_input(key, false));
    inputs.push_back(key_input(key, true));
    // Modifiers go up in the reverse of the order they went down, after the key itself. Tab with
    // Shift held gives Shift down, Tab down, Tab up, Shift up.
    for (auto modifier = std::rbegin(held); modifier != std::rend(held); ++modifier)
        inputs.push_back(key_input(*modifier, true));
    ::SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
}

HWND focus_of(HWND window) {
    GUITHREADINFO info{};
    info.cbSize = sizeof(info);
    // GetFocus would see only the calling thread's own input queue, so the thread that owns the
    // window is asked.
    if (!::GetGUIThreadInfo(::GetWindowThreadProcessId(window, nullptr), &info)) return nullptr;
    return info.hwndFocus;
}

std::string key_name(WORD key, bool shift) {
    std::string name;
    switch (key) {
        case VK_TAB: name = "Tab"; break;
        case VK_SPACE: name = "Space"; break;
        case VK_RETURN: name = "Enter"; break;
        default: name = "key " + std::to_string(key); break;
    }
    return shift ? "Shift+" + name : name;
}

}  // namespace test_support
