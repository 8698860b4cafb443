/*
 * Builds and drives a line of text and a bar that share one area, sending each change straight to
 * the two controls. create() has to come first, because the other calls work on the handles it
 * stores. A run then goes through start(), and set_text() and set_done() as entries pass;
 * set_failed() leaves the bar in its error state until the next start(), which also brings back a
 * bar hidden by show_note().
 */
#include "batch_print/ui/run_progress_panel.h"

#include <commctrl.h>

#include <algorithm>
#include <string>

#include "batch_print/ui/dpi_layout.h"
#include "win32/child_control.h"
#include "win32/win32_error.h"

namespace batch_print {
namespace {

// Design sizes at 96 dpi, within the given area.
constexpr int kTextHeight = 15;
constexpr int kBarHeight = 12;
constexpr int kGap = 3;

HWND create_child(HWND parent, const wchar_t* type, DWORD style, int id) {
    return win32::create_child_control(parent, type, L"", style, id, L"无法创建打印进度控件。");
}

}  // namespace

void RunProgressPanel::create(HWND panel, int bar_id, int text_id) {
    text_ = create_child(panel, L"STATIC", SS_LEFT | SS_ENDELLIPSIS | SS_NOPREFIX, text_id);
    bar_ = create_child(panel, PROGRESS_CLASSW, PBS_SMOOTH, bar_id);
}

void RunProgressPanel::place(const RECT& area, UINT dpi) {
    const int width = std::max<int>(0, area.right - area.left);
    const int text_height = scale(kTextHeight, dpi);
    const int bar_height = scale(kBarHeight, dpi);
    // Text, gap and bar are centred as one block: at 96 dpi they need 15 + 3 + 12 = 30, so an area
    // 50 high leaves 10 above. In a lower area the offset stays 0, and the block runs past the
    // bottom instead of the top.
    const int top =
        area.top + std::max<int>(0, (area.bottom - area.top - text_height - scale(kGap, dpi) - bar_height) / 2);
    ::SetWindowPos(text_, nullptr, area.left, top, width, text_height, SWP_NOZORDER | SWP_NOACTIVATE);
    ::SetWindowPos(bar_, nullptr, area.left, top + text_height + scale(kGap, dpi), width, bar_height,
                   SWP_NOZORDER | SWP_NOACTIVATE);
}

void RunProgressPanel::set_font(HFONT font) { ::SendMessageW(text_, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE); }

// The upper limit is at least 1, so that a run of no entries still has a range.
void RunProgressPanel::start(int entries_to_print) {
    ::SendMessageW(bar_, PBM_SETSTATE, PBST_NORMAL, 0);
    ::SendMessageW(bar_, PBM_SETRANGE32, 0, std::max(entries_to_print, 1));
    ::SendMessageW(bar_, PBM_SETPOS, 0, 0);
    ::ShowWindow(text_, SW_SHOWNA);
    ::ShowWindow(bar_, SW_SHOWNA);
}

void RunProgressPanel::set_done(int entries_done) { ::SendMessageW(bar_, PBM_SETPOS, entries_done, 0); }

void RunProgressPanel::set_failed() { ::SendMessageW(bar_, PBM_SETSTATE, PBST_ERROR, 0); }

void RunProgressPanel::show_note(std::wstring_view text) {
    ::ShowWindow(bar_, SW_HIDE);
    set_text(text);
    ::ShowWindow(text_, SW_SHOWNA);
}

// The copy supplies the terminating null that a view need not have. UpdateWindow paints the text
// at once instead of leaving it to a later WM_PAINT.
void RunProgressPanel::set_text(std::wstring_view text) {
    ::SetWindowTextW(text_, std::wstring(text).c_str());
    ::UpdateWindow(text_);
}

}  // namespace batch_print
