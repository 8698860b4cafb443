#pragma once
// The print list on screen: a virtual list view with check boxes, and a second column with what
// the last run did with each entry. The texts and marks stay in the PrintList, the outcomes
// here; the control asks for the rows it draws, so 100,000 entries show at once.
// Marks toggle by a click on the box (or a double click, as two clicks) and by the space bar.
// A screen reader hears the list by its name and each row with its mark and outcome, and is told
// when a mark or an outcome changes.
#include <windows.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "batch_print/list/core/print_list.h"

namespace batch_print {

class CheckList {
public:
    explicit CheckList(PrintList& model) : model_(model) {}
    CheckList(const CheckList&) = delete;
    CheckList& operator=(const CheckList&) = delete;

    // name: what a screen reader calls the list.
    void create(HWND parent, int id, const wchar_t* name);
    HWND handle() const { return window_; }

    // After entries were appended.
    void reload();
    // After texts or marks changed.
    void refresh();
    void set_font(HFONT font);

    // Outcomes of a run: cleared when it starts (the first run adds their column), one per
    // checked entry as it goes.
    void clear_outcomes();
    void set_outcome(size_t index, std::u16string_view text);
    // Selects the entry and scrolls it into view.
    void show_entry(size_t index);

    // The parent passes its WM_NOTIFY here; a value means it was handled.
    std::optional<LRESULT> on_notify(const NMHDR& header);

private:
    class ScreenReaderRows;

    static LRESULT CALLBACK subclass_procedure(HWND, UINT, WPARAM, LPARAM, UINT_PTR, DWORD_PTR);
    bool on_mouse_down(LPARAM point);
    void toggle(int index);
    void tell_screen_readers(DWORD event, size_t index) const;
    // The focus is always on a row that the user sees, so the space bar's row is never a guess.
    void focus_a_row();
    // Keeps the columns as wide as the rows, on every change of the control's width: the entries'
    // column takes what the outcome column (shown once a run started) leaves.
    void fit_column();
    void set_column_width(int column, int width);

    PrintList& model_;
    HWND window_ = nullptr;
    // Made by the first run.
    bool outcome_column_ = false;
    // Empty until the first run; then one text per entry, empty for the unchecked ones.
    std::vector<std::u16string> outcomes_;
};

}  // namespace batch_print
