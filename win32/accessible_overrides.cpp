/*
 * Puts a control's own answers in front of the accessible object that the system supplies for it.
 * override_accessible subclasses the control, and the subclass procedure answers WM_GETOBJECT for
 * the client area with a new COM object wrapping the system's. That object asks the overrides
 * first and passes on to the system object whatever they leave open. The subclass and the COM
 * objects share one binding, which WM_NCDESTROY empties, so an object held longer than the control
 * lives falls back to the system's answers.
 */
#include "accessible_overrides.h"

#include <commctrl.h>
#include <oleacc.h>

#include <new>

#include "com_ptr.h"
#include "win32_error.h"

namespace win32 {
namespace {

// Shared by the control and every object handed out for it; emptied when the control goes.
struct binding {
    // Null once the control is gone, so readers test it before use. The objects share the binding
    // rather than the overrides, which lets a single reset reach all of them.
    std::shared_ptr<const accessible_overrides> overrides;
};

// A child given as anything but VT_I4 yields nullopt, and the callers then leave the question to
// the system object. The number is not range-checked here.
std::optional<long> child_of(const VARIANT& child) {
    if (child.vt != VT_I4) return std::nullopt;
    return child.lVal;
}

// The caller owns the returned BSTR. An empty text still gives an allocated, zero-length string
// and S_OK, so an override can answer with "nothing" as distinct from giving no answer.
HRESULT answer_text(const std::wstring& text, BSTR* out) {
    if (!out) return E_POINTER;
    *out = ::SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    return *out ? S_OK : E_OUTOFMEMORY;
}

// IIDs by __uuidof: IID_IAccessible is defined in two of mingw-w64's libraries, which clash.
// The interfaces beside IAccessible are the system object's where it has them, behind this object's
// own IUnknown, so that a client that goes from one to another never reaches the system object.
class overridden_accessible final : public IAccessible,
                                    public IOleWindow,
                                    public IEnumVARIANT,
                                    public IServiceProvider {
public:
    overridden_accessible(com_ptr<IAccessible> system, std::shared_ptr<binding> bound)
        : system_(std::move(system)), bound_(std::move(bound)) {
        // An interface the system object lacks leaves its pointer empty, and interface_for then
        // refuses that interface to clients.
        system_->QueryInterface(IID_IOleWindow, system_window_.put_void());
        // Items counted here are not the system's children: its enumeration would contradict them.
        if (!counts_children()) system_->QueryInterface(IID_IEnumVARIANT, system_children_.put_void());
    }
    overridden_accessible(const overridden_accessible&) = delete;
    overridden_accessible& operator=(const overridden_accessible&) = delete;

    // IUnknown, of every interface
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** object) override {
        if (!object) return E_POINTER;
        *object = interface_for(id);
        if (!*object) return E_NOINTERFACE;
        // One count serves all the interfaces, so a client may release through a different
        // interface than the one it was given.
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(::InterlockedIncrement(&references_)); }
    ULONG STDMETHODCALLTYPE Release() override {
        // The result is kept in a local because the member cannot be read once the object has been
        // deleted.
        const LONG left = ::InterlockedDecrement(&references_);
        if (left == 0) delete this;
        return static_cast<ULONG>(left);
    }

    // IServiceProvider: asked for the accessible object, this one; no other service.
    HRESULT STDMETHODCALLTYPE QueryService(REFGUID service, REFIID id, void** object) override {
        if (!object) return E_POINTER;
        *object = nullptr;
        if (service != __uuidof(IAccessible)) return E_NOINTERFACE;
        // The service picks the object and id the interface wanted on it, so the client gets this
        // wrapper back and not the system object.
        return QueryInterface(id, object);
    }

    // IOleWindow
    HRESULT STDMETHODCALLTYPE GetWindow(HWND* window) override { return system_window_->GetWindow(window); }
    HRESULT STDMETHODCALLTYPE ContextSensitiveHelp(BOOL enter) override {
        return system_window_->ContextSensitiveHelp(enter);
    }

    // IEnumVARIANT
    HRESULT STDMETHODCALLTYPE Next(ULONG count, VARIANT* children, ULONG* fetched) override {
        // No null test is needed in these forwards: interface_for hands out IEnumVARIANT only when
        // system_children_ is set, and IOleWindow only when system_window_ is.
        return system_children_->Next(count, children, fetched);
    }
    HRESULT STDMETHODCALLTYPE Skip(ULONG count) override { return system_children_->Skip(count); }
    HRESULT STDMETHODCALLTYPE Reset() override { return system_children_->Reset(); }
    // A copy would be the system's object, without the overrides: a client enumerates afresh instead.
    HRESULT STDMETHODCALLTYPE Clone(IEnumVARIANT** copy) override {
        if (!copy) return E_POINTER;
        *copy = nullptr;
        return E_NOTIMPL;
    }

    // IDispatch: the system's type information, with the calls made on this object
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override { return system_->GetTypeInfoCount(count); }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID locale, ITypeInfo** info) override {
        return system_->GetTypeInfo(index, locale, info);
    }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID id, LPOLESTR* names, UINT count, LCID locale, DISPID* ids) override {
        return system_->GetIDsOfNames(id, names, count, locale, ids);
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID member, REFIID, LCID locale, WORD flags, DISPPARAMS* parameters,
                                     VARIANT* result, EXCEPINFO* exception, UINT* argument_error) override {
        com_ptr<ITypeInfo> info;
        // Only the description of the interface comes from the system object. Forwarding Invoke
        // itself would run the call there and lose the overrides for clients that call by DISPID.
        const HRESULT found = system_->GetTypeInfo(0, locale, info.put());
        if (FAILED(found)) return found;
        // The cast matters: DispInvoke calls through the vtable that the type information
        // describes, and this class has a separate one for each base interface.
        return ::DispInvoke(static_cast<IAccessible*>(this), info.get(), member, flags, parameters, result, exception,
                            argument_error);
    }

    // IAccessible: what is overridden
    HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override {
        return text(child, name, &accessible_overrides::name, &IAccessible::get_accName);
    }
    HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* description) override {
        return text(child, description, &accessible_overrides::description, &IAccessible::get_accDescription);
    }
    HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT child, BSTR* shortcut) override {
        return text(child, shortcut, &accessible_overrides::keyboard_shortcut, &IAccessible::get_accKeyboardShortcut);
    }
    HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* action) override {
        return text(child, action, &accessible_overrides::default_action, &IAccessible::get_accDefaultAction);
    }
    HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override {
        return guarded([&]() -> HRESULT {
            const auto* overrides = current();
            const auto id = child_of(child);
            // An override that returns false has done nothing as far as this call is concerned,
            // and the system's action runs instead.
            if (overrides && id && overrides->do_default_action(*id)) return S_OK;
            return system_->accDoDefaultAction(child);
        });
    }
    HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override {
        return guarded([&]() -> HRESULT {
            const auto overrides = current();
            const auto id = child_of(child);
            const auto ours = overrides && id ? overrides->role(*id) : std::nullopt;
            if (!ours) return system_->get_accRole(child, role);
            if (!role) return E_POINTER;
            // The VARIANT is purely an output, so it is filled without clearing what it held.
            role->vt = VT_I4;
            role->lVal = *ours;
            return S_OK;
        });
    }
    HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override {
        return guarded([&]() -> HRESULT {
            // The system is asked first because the override receives its state as input.
            const HRESULT system = system_->get_accState(child, state);
            const auto overrides = current();
            const auto id = child_of(child);
            if (!overrides || !id || !state) return system;
            // If the system reports 4, the override gets 4; if the call fails, say for item 3 of a
            // control the system sees as having no items, it gets 0.
            const long system_state = SUCCEEDED(system) && state->vt == VT_I4 ? state->lVal : 0;
            const auto ours = overrides->state(*id, system_state);
            if (!ours) return system;
            // A failed call leaves nothing in the VARIANT that could be cleared.
            if (SUCCEEDED(system)) ::VariantClear(state);
            state->vt = VT_I4;
            // The answer replaces the system's state entirely, so an override must include any
            // system bits it wants kept. S_OK is returned even where the system call failed.
            state->lVal = *ours;
            return S_OK;
        });
    }
    HRESULT STDMETHODCALLTYPE get_accChildCount(long* count) override {
        return guarded([&]() -> HRESULT {
            const auto overrides = current();
            const auto ours = overrides ? overrides->child_count() : std::nullopt;
            if (!ours) return system_->get_accChildCount(count);
            if (!count) return E_POINTER;
            *count = *ours;
            return S_OK;
        });
    }
    HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** object) override {
        // The items counted here are simple elements, with no object of their own.
        const auto id = child_of(child);
        // With a count of 3, ids 1 to 3 end here with S_FALSE and a null object, while 0 and 4 go
        // to the system.
        if (object && id && is_counted_item(*id)) {
            *object = nullptr;
            return S_FALSE;
        }
        return system_->get_accChild(child, object);
    }

    // IAccessible: the system's
    HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override { return system_->get_accParent(parent); }
    HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* value) override {
        return system_->get_accValue(child, value);
    }
    HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT child, BSTR* help) override {
        return system_->get_accHelp(child, help);
    }
    HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT child, long* topic) override {
        return system_->get_accHelpTopic(file, child, topic);
    }
    HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* child) override { return system_->get_accFocus(child); }
    HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* children) override {
        return system_->get_accSelection(children);
    }
    HRESULT STDMETHODCALLTYPE accSelect(long flags, VARIANT child) override { return system_->accSelect(flags, child); }
    HRESULT STDMETHODCALLTYPE accLocation(long* left, long* top, long* width, long* height, VARIANT child) override {
        // Child ids are passed on unchanged here and in the other plain forwards, so for an item
        // counted by the overrides the result depends on what the system makes of that number.
        return system_->accLocation(left, top, width, height, child);
    }
    HRESULT STDMETHODCALLTYPE accNavigate(long direction, VARIANT start, VARIANT* end) override {
        return system_->accNavigate(direction, start, end);
    }
    HRESULT STDMETHODCALLTYPE accHitTest(long left, long top, VARIANT* child) override {
        return system_->accHitTest(left, top, child);
    }
    HRESULT STDMETHODCALLTYPE put_accName(VARIANT child, BSTR name) override {
        return system_->put_accName(child, name);
    }
    HRESULT STDMETHODCALLTYPE put_accValue(VARIANT child, BSTR value) override {
        return system_->put_accValue(child, value);
    }

private:
    // Private, so that the object can only be destroyed by its own Release.
    ~overridden_accessible() = default;

    // Fetched anew on each call and not stored, since the control may have gone between two calls.
    const accessible_overrides* current() const { return bound_->overrides.get(); }

    // IUnknown yields the same pointer every time, which COM requires for comparing identity. The
    // reference is added by QueryInterface, not here.
    void* interface_for(REFIID id) {
        if (id == IID_IUnknown || id == IID_IDispatch || id == __uuidof(IAccessible))
            return static_cast<IAccessible*>(this);
        if (id == IID_IServiceProvider) return static_cast<IServiceProvider*>(this);
        if (id == IID_IOleWindow && system_window_) return static_cast<IOleWindow*>(this);
        if (id == IID_IEnumVARIANT && system_children_) return static_cast<IEnumVARIANT*>(this);
        return nullptr;
    }

    bool counts_children() const {
        const auto* overrides = current();
        // Tests whether there is an answer, not its value: a count of 0 also keeps the system's
        // enumeration away. The constructor asks once, so a later change does not bring the
        // enumeration back.
        return overrides && overrides->child_count();
    }
    bool is_counted_item(long id) const {
        const auto* overrides = current();
        const auto count = overrides ? overrides->child_count() : std::nullopt;
        return count && id >= 1 && id <= *count;
    }

    // Nothing may escape into the caller's COM runtime.
    template <typename Step>
    static HRESULT guarded(Step step) noexcept {
        try {
            return step();
        } catch (const std::bad_alloc&) {
            return E_OUTOFMEMORY;
        } catch (...) {
            return E_FAIL;
        }
    }

    using override_text = std::optional<std::wstring> (accessible_overrides::*)(long) const;
    using system_text = HRESULT (STDMETHODCALLTYPE IAccessible::*)(VARIANT, BSTR*);
    // Shared by the four text properties: ours names the override to ask and theirs the system
    // method to fall back on, so the two must describe the same property.
    HRESULT text(VARIANT child, BSTR* out, override_text ours, system_text theirs) {
        return guarded([&]() -> HRESULT {
            const auto* overrides = current();
            const auto id = child_of(child);
            const auto answer = overrides && id ? (overrides->*ours)(*id) : std::nullopt;
            if (!answer) return (system_.get()->*theirs)(child, out);
            return answer_text(*answer, out);
        });
    }

    com_ptr<IAccessible> system_;
    com_ptr<IOleWindow> system_window_;
    com_ptr<IEnumVARIANT> system_children_;
    std::shared_ptr<binding> bound_;
    LONG references_ = 1;
};

// Windows identifies a subclass by procedure and id together, so installing and removing must use
// the same pair.
constexpr UINT_PTR kSubclassId = 0xACC;

LRESULT CALLBACK accessible_subclass(HWND window, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR,
                                     DWORD_PTR data) {
    auto* bound = reinterpret_cast<std::shared_ptr<binding>*>(data);
    switch (message) {
        case WM_GETOBJECT: {
            // Only the low 32 bits are compared: OBJID_CLIENT is negative, and in a 64-bit lparam
            // it may arrive with or without its sign extended.
            if (static_cast<DWORD>(lparam) != static_cast<DWORD>(OBJID_CLIENT) || !(*bound)->overrides) break;
            com_ptr<IAccessible> system;
            if (FAILED(::CreateStdAccessibleObject(window, OBJID_CLIENT, __uuidof(IAccessible), system.put_void())))
                break;
            // The object takes its own share of the binding and starts with one reference, held by
            // this procedure.
            auto* ours = new (std::nothrow) overridden_accessible(std::move(system), *bound);
            if (!ours) break;
            const LRESULT result = ::LresultFromObject(__uuidof(IAccessible), wparam, static_cast<IAccessible*>(ours));
            // LresultFromObject holds its own reference for the client, so the one from creation
            // is dropped; keeping it would leak the object.
            ours->Release();
            return result;
        }
        case WM_NCDESTROY:
            (*bound)->overrides.reset();
            ::RemoveWindowSubclass(window, accessible_subclass, kSubclassId);
            // Freed only after the overrides were reset through it and the subclass removed, so no
            // later message arrives with a dangling pointer. The binding itself lives on while COM
            // objects hold it.
            delete bound;
            break;
    }
    return ::DefSubclassProc(window, message, wparam, lparam);
}

}  // namespace

// Must be called on the thread that owns the control, as window subclassing does not work across
// threads.
void override_accessible(HWND control, std::shared_ptr<const accessible_overrides> overrides) {
    // The subclass can carry just one pointer-sized value, hence a shared_ptr that itself lives on
    // the heap.
    auto bound = std::make_unique<std::shared_ptr<binding>>(std::make_shared<binding>(binding{std::move(overrides)}));
    if (!::SetWindowSubclass(control, accessible_subclass, kSubclassId, reinterpret_cast<DWORD_PTR>(bound.get())))
        throw_last_error(L"无法为控件设置屏幕朗读信息。");
    // From here the subclass owns the block and frees it at WM_NCDESTROY. Until the installation
    // has succeeded, the unique_ptr keeps it, so a failure frees it.
    bound.release();
}

}  // namespace win32
