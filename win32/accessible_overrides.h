#pragma once
// What a control tells a screen reader beyond what the system says for it. The control's
// accessible object (WM_GETOBJECT, OBJID_CLIENT) becomes the system's own with these answers in
// front: everything not overridden (places, navigation, selection) stays the system's. It is one
// COM object: every interface it hands out, and the accessible object asked for through its
// service provider, answers with the overrides.
#include <windows.h>

#include <memory>
#include <optional>
#include <string>

namespace win32 {

class accessible_overrides {
public:
    virtual ~accessible_overrides() = default;

    // child: CHILDID_SELF for the control, 1 to child_count() for its items. nullopt: the system's
    // answer stands.
    virtual std::optional<std::wstring> name(long child) const = 0;
    virtual std::optional<std::wstring> description(long /*child*/) const { return std::nullopt; }
    virtual std::optional<std::wstring> keyboard_shortcut(long /*child*/) const { return std::nullopt; }
    virtual std::optional<long> role(long /*child*/) const { return std::nullopt; }
    // system_state: what the system says, 0 where it has no answer (an item it does not know).
    virtual std::optional<long> state(long /*child*/, long /*system_state*/) const { return std::nullopt; }
    virtual std::optional<long> child_count() const { return std::nullopt; }
    virtual std::optional<std::wstring> default_action(long /*child*/) const { return std::nullopt; }
    // Does the default action without waiting for it; false: the system's stands.
    virtual bool do_default_action(long /*child*/) const { return false; }
};

// Puts the overrides in front of the control's accessible object until the control is destroyed;
// objects that screen readers still hold afterwards answer as the system's alone.
void override_accessible(HWND control, std::shared_ptr<const accessible_overrides> overrides);

}  // namespace win32
