#pragma once
// The updater's window: shows what it is doing and runs the update once, 2000 ms after it
// was shown. It follows its monitor's DPI.
#include <windows.h>

#include <string>

#include "updater/run/core/update_view.h"
#include "win32/program_icon.h"
#include "win32/unique_handle.h"
#include "win32/window_base.h"

namespace updater::ui {

class UpdateWindow : public win32::window_base<UpdateWindow>, private UpdateView {
public:
    UpdateWindow();
    ~UpdateWindow() override;

private:
    friend window_base;
    LRESULT handle_message(UINT message, WPARAM wparam, LPARAM lparam);
    void on_dpi_changed(UINT dpi);

    void create_hint_label();
    void apply_dpi(UINT dpi);
    void draw_hint(const DRAWITEMSTRUCT& item) const;

    void on_shown();
    void on_update_timer();
    void request_close();

    // UpdateView
    void show_hint(std::u16string_view text) override;
    void show_message(std::u16string_view text) override;
    void close() override;

    HWND hint_label_ = nullptr;
    win32::window_icons icons_;
    win32::unique_hfont font_;
    win32::unique_hfont hint_font_;
    std::wstring program_folder_;
    bool shown_ = false;
    // A close request during the run is kept until the run has ended.
    bool running_ = false;
};

}  // namespace updater::ui
