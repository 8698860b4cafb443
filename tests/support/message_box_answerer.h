#pragma once
// Answers the message boxes that this thread shows: a WH_CBT hook sees each one as it
// activates, records its caption and text, and presses the next button of the script.
#include <windows.h>

#include <deque>
#include <string>
#include <vector>

namespace test_support {

struct SeenBox {
    std::wstring caption;
    std::wstring text;
};

class MessageBoxAnswerer {
public:
    // Buttons by control id (IDOK, IDYES, IDNO...); once the script is used up, IDOK/IDCANCEL.
    explicit MessageBoxAnswerer(std::deque<int> buttons = {});
    MessageBoxAnswerer(const MessageBoxAnswerer&) = delete;
    MessageBoxAnswerer& operator=(const MessageBoxAnswerer&) = delete;
    ~MessageBoxAnswerer();

    const std::vector<SeenBox>& seen() const { return seen_; }

private:
    static LRESULT CALLBACK hook(int code, WPARAM wparam, LPARAM lparam);
    HHOOK hook_ = nullptr;
    std::deque<int> buttons_;
    std::vector<SeenBox> seen_;
};

// The text of a message box (its static control 0xFFFF) and its caption.
SeenBox read_message_box(HWND box);
bool is_message_box(HWND window);

}  // namespace test_support
