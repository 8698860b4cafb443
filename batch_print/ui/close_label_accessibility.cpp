#include "batch_print/ui/close_label_accessibility.h"

#include <oleacc.h>

#include <memory>

#include "batch_print/outside_names.h"
#include "win32/accessible_overrides.h"

namespace batch_print::ui {
namespace {

class CloseLabelReading final : public win32::accessible_overrides {
public:
    explicit CloseLabelReading(HWND label) : label_(label) {}

    std::optional<std::wstring> name(long child) const override { return self(child, kCloseLabelName); }
    std::optional<std::wstring> keyboard_shortcut(long child) const override { return self(child, L"Esc"); }
    std::optional<long> role(long child) const override {
        if (child != CHILDID_SELF) return std::nullopt;
        return ROLE_SYSTEM_PUSHBUTTON;
    }
    std::optional<std::wstring> default_action(long child) const override { return self(child, kCloseLabelActionName); }
    // As a click on the label: its window closes, a run stopped first, without a question.
    bool do_default_action(long child) const override {
        if (child != CHILDID_SELF) return false;
        const WPARAM command = MAKEWPARAM(static_cast<WORD>(::GetDlgCtrlID(label_)), STN_CLICKED);
        // Posted, not sent, so the screen reader's call returns at once instead of waiting while a
        // close query is open. True means only that the message was queued.
        return ::PostMessageW(::GetParent(label_), WM_COMMAND, command, reinterpret_cast<LPARAM>(label_)) != FALSE;
    }

private:
    static std::optional<std::wstring> self(long child, const wchar_t* text) {
        if (child != CHILDID_SELF) return std::nullopt;
        return text;
    }

    HWND label_;
};

}  // namespace

void name_close_label_for_screen_readers(HWND label) {
    win32::override_accessible(label, std::make_shared<CloseLabelReading>(label));
}

}  // namespace batch_print::ui
