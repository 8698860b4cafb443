#pragma once
// The run's progress in the title panel, between the title and the print button: a progress
// bar over a short text ("正在打印 3/12", then the run's summary). Before a run, the text alone
// names the default printer.
#include <windows.h>

#include <string_view>

namespace batch_print {

class RunProgressPanel {
public:
    void create(HWND panel, int bar_id, int text_id);
    HWND bar() const { return bar_; }
    HWND text() const { return text_; }

    // The area it may use, in the panel's client pixels; the bar takes the lower part.
    void place(const RECT& area, UINT dpi);
    void set_font(HFONT font);

    void start(int entries_to_print);
    void set_done(int entries_done);
    // The bar turns red once an entry failed, as the taskbar button does.
    void set_failed();
    void set_text(std::wstring_view text);
    // A line in place of the progress, while no run is shown.
    void show_note(std::wstring_view text);

private:
    HWND bar_ = nullptr;
    HWND text_ = nullptr;
};

}  // namespace batch_print
