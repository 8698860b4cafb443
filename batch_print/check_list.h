#pragma once
// The print list on screen: a virtual list view with check boxes. The texts and marks stay in
// the PrintList; the control asks for the rows it draws, so 100,000 entries show at once.
// Marks toggle by a click on the box (or a double click, as two clicks) and by the space bar.
#include <windows.h>

#include <optional>

#include "batch_print/core/print_list.h"

namespace batch_print {

class CheckList {
public:
    explicit CheckList(PrintList& model) : model_(model) {}
    CheckList(const CheckList&) = delete;
    CheckList& operator=(const CheckList&) = delete;

    void create(HWND parent, int id);
    HWND handle() const { return window_; }

    // After entries were appended.
    void reload();
    // After texts or marks changed.
    void refresh();
    // Keeps the one column as wide as the control.
    void fit_column();
    void set_font(HFONT font);

    // The parent passes its WM_NOTIFY here; a value means it was handled.
    std::optional<LRESULT> on_notify(const NMHDR& header);

private:
    static LRESULT CALLBACK subclass_procedure(HWND, UINT, WPARAM, LPARAM, UINT_PTR, DWORD_PTR);
    bool on_mouse_down(LPARAM point);
    void toggle(int index);

    PrintList& model_;
    HWND window_ = nullptr;
};

}  // namespace batch_print
