#include "batch_print/ui/close_label_accessibility.h"

#include <oleacc.h>

#include <memory>

#include "batch_print/observable.h"
#include "win32/accessible_overrides.h"

namespace batch_print::ui {
namespace {

class CloseLabelReading final : public win32::accessible_overrides {
public:
    std::optional<std::wstring> name(long child) const override { return self(child, kCloseLabelName); }
    std::optional<std::wstring> keyboard_shortcut(long child) const override { return self(child, L"Esc"); }
    std::optional<long> role(long child) const override {
        if (child != CHILDID_SELF) return std::nullopt;
        return ROLE_SYSTEM_PUSHBUTTON;
    }

private:
    static std::optional<std::wstring> self(long child, const wchar_t* text) {
        if (child != CHILDID_SELF) return std::nullopt;
        return text;
    }
};

}  // namespace

void name_close_label_for_screen_readers(HWND label) {
    win32::override_accessible(label, std::make_shared<CloseLabelReading>());
}

}  // namespace batch_print::ui
