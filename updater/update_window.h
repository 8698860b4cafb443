#pragma once
// The updater's window: shows what it is doing and runs the update once, 2000 ms after it
// was shown.
#include <windows.h>

#include <string>

#include "updater/core/update_run.h"
#include "win32/unique_handle.h"

namespace updater::ui {

class UpdateWindow : private UpdateView {
public:
    explicit UpdateWindow(HINSTANCE instance);
    UpdateWindow(const UpdateWindow&) = delete;
    UpdateWindow& operator=(const UpdateWindow&) = delete;
    ~UpdateWindow() override;

    HWND handle() const { return window_; }

private:
    static LRESULT CALLBACK window_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
    LRESULT handle_message(UINT message, WPARAM wparam, LPARAM lparam);
    void create_controls();
    void draw_hint(const DRAWITEMSTRUCT& item) const;

    void on_shown();
    void on_update_timer();
    void request_close();

    // UpdateView
    void show_hint(std::u16string_view text) override;
    void show_message(std::u16string_view text) override;
    void close() override;

    HWND window_ = nullptr;
    HWND hint_label_ = nullptr;
    win32::unique_hfont font_;
    win32::unique_hfont hint_font_;
    std::wstring program_folder_;
    bool shown_ = false;
    // A close request during the run is kept until the run has ended.
    bool running_ = false;
    bool close_pending_ = false;
};

}  // namespace updater::ui
