/*
 * Shows the print list as an owner-data list view that stores no texts or marks itself:
 * on_notify() supplies them from model_ and outcomes_ whenever the control asks. Clicks on a box
 * and the space bar come in through the window subclass and end in toggle(), which changes the
 * model first, then has the row redrawn and tells screen readers. create() comes before the calls
 * that use window_, and the parent has to pass its WM_NOTIFY on, or rows stay blank. A run calls
 * clear_outcomes() before set_outcome(), because the first gives outcomes_ its size.
 */
#include "batch_print/ui/check_list.h"

#include <commctrl.h>
#include <oleacc.h>
#include <windowsx.h>

#include <algorithm>
#include <stdexcept>

#include "win32/accessible_overrides.h"
#include "win32/wide.h"
#include "win32/win32_error.h"

namespace batch_print {
namespace {

constexpr UINT_PTR kSubclassId = 1;
// A list view keeps the number of the state image in bits 12 to 15 of the item state: image 1
// (0x1000) is the empty box, image 2 (0x2000) the ticked one, and 0 would draw no box.
constexpr UINT kUnchecked = INDEXTOSTATEIMAGEMASK(1);
constexpr UINT kChecked = INDEXTOSTATEIMAGEMASK(2);

}  // namespace

// Each row is one item of the list's accessible object: the entry's text, its mark, and the
// outcome of the last run as its description.
class CheckList::ScreenReaderRows final : public win32::accessible_overrides {
public:
    ScreenReaderRows(const CheckList& list, std::wstring name) : list_(list), name_(std::move(name)) {}

    std::optional<std::wstring> name(long child) const override {
        if (child == CHILDID_SELF) return name_;
        const auto row = row_of(child);
        if (!row) return std::nullopt;
        return win32::wide(list_.model_.text(*row));
    }
    std::optional<std::wstring> description(long child) const override {
        const auto row = row_of(child);
        // Until the first run outcomes_ is empty, so rows have no description rather than an empty
        // one.
        if (!row || *row >= list_.outcomes_.size()) return std::nullopt;
        return win32::wide(list_.outcomes_[*row]);
    }
    std::optional<long> role(long child) const override {
        if (!row_of(child)) return std::nullopt;
        return ROLE_SYSTEM_LISTITEM;
    }
    std::optional<long> state(long child, long system_state) const override {
        const auto row = row_of(child);
        if (!row) return std::nullopt;
        const int index = static_cast<int>(*row);
        const UINT shown = ListView_GetItemState(list_.window_, index, LVIS_SELECTED | LVIS_FOCUSED);
        // The system's checked bit is dropped first, so that the model alone decides it.
        long state = (system_state & ~STATE_SYSTEM_CHECKED) | STATE_SYSTEM_SELECTABLE | STATE_SYSTEM_FOCUSABLE;
        if (list_.model_.checked(*row)) state |= STATE_SYSTEM_CHECKED;
        if (shown & LVIS_SELECTED) state |= STATE_SYSTEM_SELECTED;
        // A row keeps LVIS_FOCUSED after the control loses the keyboard, so the row counts as
        // focused only while the window itself has the focus.
        if ((shown & LVIS_FOCUSED) && ::GetFocus() == list_.window_) state |= STATE_SYSTEM_FOCUSED;
        return state;
    }
    std::optional<long> child_count() const override { return static_cast<long>(list_.model_.size()); }

private:
    // Child 0 is the list itself and rows count from 1: with three rows, child 3 gives index 2,
    // while 0 and 4 give nothing.
    std::optional<size_t> row_of(long child) const {
        if (child < 1 || static_cast<size_t>(child) > list_.model_.size()) return std::nullopt;
        return static_cast<size_t>(child - 1);
    }

    const CheckList& list_;
    std::wstring name_;
};

void CheckList::create(HWND parent, int id, const wchar_t* name) {
    window_ = ::CreateWindowExW(WS_EX_CLIENTEDGE, WC_LISTVIEWW, L"",
                                WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_CLIPSIBLINGS | LVS_REPORT | LVS_OWNERDATA |
                                    LVS_NOCOLUMNHEADER | LVS_SINGLESEL | LVS_SHOWSELALWAYS,
                                0, 0, 0, 0, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                ::GetModuleHandleW(nullptr), nullptr);
    if (!window_) win32::throw_last_error(L"无法创建打印列表。");
    ListView_SetExtendedListViewStyle(window_, LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER);
    // The marks live in the model: the control asks for them with the texts.
    ::SendMessageW(window_, LVM_SETCALLBACKMASK, LVIS_STATEIMAGEMASK, 0);
    LVCOLUMNW column{};
    column.mask = LVCF_WIDTH;
    // A provisional width: fit_column() replaces it at the first WM_SIZE.
    column.cx = 100;
    ListView_InsertColumn(window_, 0, &column);

    // The subclass and the accessible rows both keep hold of this object, so it must outlive their
    // use and stay at its address.
    if (!::SetWindowSubclass(window_, subclass_procedure, kSubclassId, reinterpret_cast<DWORD_PTR>(this)))
        throw std::runtime_error("无法为打印列表安装鼠标与按键处理。");
    win32::override_accessible(window_, std::make_shared<ScreenReaderRows>(*this, name));
}

void CheckList::reload() {
    // Outcomes already shown stay with their rows, and appended entries start with an empty one.
    if (outcome_column_) outcomes_.resize(model_.size());
    ListView_SetItemCountEx(window_, static_cast<int>(model_.size()), LVSICF_NOSCROLL);
    // A list that was empty when it got the focus had no row to put it on; now it may have one.
    if (::GetFocus() == window_) focus_a_row();
    refresh();
}

void CheckList::focus_a_row() {
    if (model_.size() == 0 || ListView_GetNextItem(window_, -1, LVNI_FOCUSED) >= 0) return;
    ListView_SetItemState(window_, 0, LVIS_FOCUSED, LVIS_FOCUSED);
}

void CheckList::refresh() { ::InvalidateRect(window_, nullptr, FALSE); }

void CheckList::fit_column() {
    RECT client;
    ::GetClientRect(window_, &client);
    const int width = client.right - client.left;
    // Outcomes such as "失败：" with an Office error text are long; they get two fifths.
    const int outcome_width = outcome_column_ ? width * 2 / 5 : 0;
    // The entries' column takes the remainder, rounding included, so the two always add up to the
    // client width: 501 pixels give 200 for outcomes and 301 for entries.
    set_column_width(0, width - outcome_width);
    if (outcome_column_) set_column_width(1, outcome_width);
}

// A width that stays as it is costs the control a relayout and a repaint all the same.
void CheckList::set_column_width(int column, int width) {
    if (ListView_GetColumnWidth(window_, column) != width) ListView_SetColumnWidth(window_, column, width);
}

// The outcome column is made by the first run: a second column slows the list view's first
// painting of a long list under Wine (measured: tens of milliseconds at 100,000 entries).
void CheckList::clear_outcomes() {
    outcomes_.assign(model_.size(), std::u16string());
    if (!outcome_column_) {
        LVCOLUMNW column{};
        column.mask = LVCF_WIDTH;
        column.cx = 0;
        ListView_InsertColumn(window_, 1, &column);
        // Set before fit_column(), which gives the new column its share only when this flag is on.
        outcome_column_ = true;
        fit_column();
    }
    refresh();
}

// Screen readers know a row by its place counted from 1, the control itself being 0.
void CheckList::tell_screen_readers(DWORD event, size_t index) const {
    ::NotifyWinEvent(event, window_, OBJID_CLIENT, static_cast<LONG>(index + 1));
}

void CheckList::set_outcome(size_t index, std::u16string_view text) {
    // Also covers a call before the first clear_outcomes(), when every index is out of range.
    if (index >= outcomes_.size()) return;
    outcomes_[index] = text;
    ListView_RedrawItems(window_, static_cast<int>(index), static_cast<int>(index));
    // The row's outcome is its description.
    tell_screen_readers(EVENT_OBJECT_DESCRIPTIONCHANGE, index);
}

void CheckList::show_entry(size_t index) {
    const int row = static_cast<int>(index);
    // Index -1 means all rows: the old selection and focus go before the new row gets them.
    ListView_SetItemState(window_, -1, 0, LVIS_SELECTED | LVIS_FOCUSED);
    ListView_SetItemState(window_, row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    ListView_EnsureVisible(window_, row, FALSE);
}

void CheckList::set_font(HFONT font) { ::SendMessageW(window_, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE); }

// An empty result leaves the notification to the parent; 0 means it was dealt with here, even when
// the row asked for no longer exists.
std::optional<LRESULT> CheckList::on_notify(const NMHDR& header) {
    if (header.hwndFrom == window_ && header.code == NM_SETFOCUS) {
        focus_a_row();
        return 0;
    }
    if (header.hwndFrom != window_ || header.code != LVN_GETDISPINFOW) return std::nullopt;
    auto& item = reinterpret_cast<NMLVDISPINFOW*>(const_cast<NMHDR*>(&header))->item;
    if (item.iItem < 0 || static_cast<size_t>(item.iItem) >= model_.size()) return 0;
    const size_t index = static_cast<size_t>(item.iItem);
    const auto entry = model_[index];
    if ((item.mask & LVIF_TEXT) && item.pszText && item.cchTextMax > 0) {
        std::u16string_view text;
        if (item.iSubItem == 0)
            text = entry.text;
        else if (item.iSubItem == 1 && index < outcomes_.size())
            text = outcomes_[index];
        // cchTextMax counts the terminator too: a buffer of 260 takes at most 259 characters, and
        // longer texts are cut. copy() adds no terminator, so it is written separately.
        const size_t room = static_cast<size_t>(item.cchTextMax) - 1;
        const size_t length = std::min(room, text.size());
        text.copy(reinterpret_cast<char16_t*>(item.pszText), length);
        item.pszText[length] = L'\0';
    }
    if (item.mask & LVIF_STATE) {
        // Asked for because create() put the state image into the callback mask; the other state
        // bits are left as they came.
        item.state = (item.state & ~LVIS_STATEIMAGEMASK) | (entry.checked ? kChecked : kUnchecked);
        item.stateMask |= LVIS_STATEIMAGEMASK;
    }
    return 0;
}

void CheckList::toggle(int index) {
    // Takes in the -1 that the space bar passes when no row has the focus.
    if (index < 0 || static_cast<size_t>(index) >= model_.size()) return;
    model_.set_checked(static_cast<size_t>(index), !model_.checked(static_cast<size_t>(index)));
    // The control holds no mark of its own, so it shows the new one only once it is made to ask
    // again.
    ListView_RedrawItems(window_, index, index);
    tell_screen_readers(EVENT_OBJECT_STATECHANGE, static_cast<size_t>(index));
}

// A click on a box toggles it and makes its row the current one; other clicks are the control's.
bool CheckList::on_mouse_down(LPARAM point) {
    LVHITTESTINFO hit{};
    hit.pt = {GET_X_LPARAM(point), GET_Y_LPARAM(point)};
    const int index = ListView_HitTest(window_, &hit);
    if (index < 0 || !(hit.flags & LVHT_ONITEMSTATEICON)) return false;
    ::SetFocus(window_);
    // A click handled here never reaches the control, so the focus and the current row are set by
    // hand.
    ListView_SetItemState(window_, -1, 0, LVIS_SELECTED | LVIS_FOCUSED);
    ListView_SetItemState(window_, index, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    toggle(index);
    return true;
}

LRESULT CALLBACK CheckList::subclass_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR,
                                               DWORD_PTR data) {
    auto* self = reinterpret_cast<CheckList*>(data);
    switch (message) {
        case WM_LBUTTONDOWN:
        // The second press of a quick pair arrives as this message instead of WM_LBUTTONDOWN;
        // without it, two fast clicks would toggle only once.
        case WM_LBUTTONDBLCLK:
            if (self->on_mouse_down(lparam)) return 0;
            break;
        case WM_KEYDOWN:
            if (wparam == VK_SPACE) {
                self->toggle(ListView_GetNextItem(window, -1, LVNI_FOCUSED));
                return 0;
            }
            break;
        case WM_CHAR:
            // The key press was already handled at WM_KEYDOWN; the character that follows would
            // otherwise start the control's search by typing.
            if (wparam == L' ') return 0;
            break;
        case WM_SIZE: {
            // Also when the vertical scroll bar comes or goes: the columns fill the rows without a
            // horizontal scroll bar.
            const LRESULT result = ::DefSubclassProc(window, message, wparam, lparam);
            // Measured after the control's own handling, which may have changed the client area.
            self->fit_column();
            return result;
        }
        // The last message the window gets: the subclass has to be off before the window is gone,
        // and the message still travels on below.
        case WM_NCDESTROY: ::RemoveWindowSubclass(window, subclass_procedure, kSubclassId); break;
    }
    return ::DefSubclassProc(window, message, wparam, lparam);
}

}  // namespace batch_print
