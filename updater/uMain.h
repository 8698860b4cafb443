#pragma once
// The updater's window: shows what it is doing and runs the update once, 2000 ms after it
// was shown.
#include <windows.h>

#include <string>

#include "updater/core/update_run.h"
#include "win32/unique_handle.h"

class TfrmMain : private updater::UpdateWindow {
public:
    static constexpr int kLblHintId = 100;
    static constexpr UINT_PTR kTimer1Id = 1;
    static constexpr UINT kTimer1Interval = 2000;

    explicit TfrmMain(HINSTANCE instance);
    TfrmMain(const TfrmMain&) = delete;
    TfrmMain& operator=(const TfrmMain&) = delete;
    ~TfrmMain() override;

    HWND handle() const { return window_; }

private:
    static LRESULT CALLBACK window_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
    LRESULT handle_message(UINT message, WPARAM wparam, LPARAM lparam);
    void create_controls();
    void draw_hint(const DRAWITEMSTRUCT& item) const;

    void FormShow();
    void Timer1Timer();
    void request_close();

    // updater::UpdateWindow
    void show_hint(std::u16string_view text) override;
    void show_message(std::u16string_view text) override;
    void close() override;

    HWND window_ = nullptr;
    HWND lblHint = nullptr;
    win32::unique_hfont font_;
    win32::unique_hfont hint_font_;
    std::wstring AppPath;
    bool shown_ = false;
    // A close request during the run is kept until the run has ended.
    bool running_ = false;
    bool close_pending_ = false;
};
