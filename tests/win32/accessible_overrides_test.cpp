// A control's accessible object with overrides in front, in this process: one COM object whichever
// of its interfaces a client holds, and the overrides' answers from each of them.
#include "win32/accessible_overrides.h"

#include <windows.h>
#include <oleacc.h>
#include <servprov.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "win32/com_apartment.h"
#include "win32/com_ptr.h"

namespace {

using win32::com_ptr;

class OurName final : public win32::accessible_overrides {
public:
    // The button's own window text is "theirs", so "ours" can only have come from this override. A
    // child other than CHILDID_SELF gets no answer here.
    std::optional<std::wstring> name(long child) const override {
        if (child != CHILDID_SELF) return std::nullopt;
        return L"ours";
    }
};

// Asks for the control's own name through whichever IAccessible it is given. A failed call and a
// call that succeeds with a null name both give "(none)", which can match neither "ours" nor
// "theirs".
std::wstring name_of(IAccessible& object) {
    VARIANT self;
    ::VariantInit(&self);
    self.vt = VT_I4;
    self.lVal = CHILDID_SELF;
    BSTR name = nullptr;
    if (FAILED(object.get_accName(self, &name)) || !name) return L"(none)";
    // The caller owns the BSTR, so its text is copied before it is freed; the length comes from
    // the BSTR itself.
    std::wstring copy(name, ::SysStringLen(name));
    ::SysFreeString(name);
    return copy;
}

// COM requires an object to give the same pointer for IID_IUnknown whichever interface is asked,
// so two of these results can be compared to tell whether two interfaces belong to one object.
com_ptr<IUnknown> identity_of(IUnknown& object) {
    com_ptr<IUnknown> identity;
    object.QueryInterface(IID_IUnknown, identity.put_void());
    return identity;
}

// A button whose accessible object has the overrides in front; the system's own beside it.
class OverriddenButton : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(button_, nullptr);
        // Created directly, so it shows what the system offers without the overrides. The object
        // under test is fetched through the window instead, and only after the overrides are set.
        ASSERT_EQ(::CreateStdAccessibleObject(button_, OBJID_CLIENT, __uuidof(IAccessible), system_.put_void()), S_OK);
        win32::override_accessible(button_, std::make_shared<OurName>());
        ASSERT_EQ(::AccessibleObjectFromWindow(button_, static_cast<DWORD>(OBJID_CLIENT), __uuidof(IAccessible),
                                               ours_.put_void()),
                  S_OK);
        ASSERT_EQ(name_of(*ours_.get()), L"ours");
        identity_ = identity_of(*ours_.get());
        ASSERT_TRUE(identity_);
    }
    void TearDown() override { ::DestroyWindow(button_); }

    // Declared before the COM pointers, so it is destroyed after them: members go in reverse
    // order.
    win32::com_apartment apartment_;
    HWND button_ = ::CreateWindowExW(0, L"BUTTON", L"theirs", WS_POPUP | BS_PUSHBUTTON, 0, 0, 80, 30, nullptr, nullptr,
                                     nullptr, nullptr);
    com_ptr<IAccessible> system_;
    com_ptr<IAccessible> ours_;
    com_ptr<IUnknown> identity_;
};

struct Interface {
    const char* label;
    IID id;
    bool always;  // offered whether the system's object has it or not
};

void PrintTo(const Interface& c, std::ostream* os) { *os << c.label; }

class OverriddenInterface : public OverriddenButton, public testing::WithParamInterface<Interface> {};

TEST_P(OverriddenInterface, IsHandedOutAsTheSystemsAndLeadsBackToTheOneObjectWithTheOverrides) {
    const Interface& c = GetParam();
    com_ptr<IUnknown> system_one;
    // The system's object is asked at run time, so the expectation follows what this system offers
    // instead of a fixed list.
    const bool system_has_it = SUCCEEDED(system_->QueryInterface(c.id, system_one.put_void()));

    com_ptr<IUnknown> handed_out;
    const HRESULT result = ours_->QueryInterface(c.id, handed_out.put_void());
    if (!system_has_it && !c.always) {
        EXPECT_EQ(result, E_NOINTERFACE) << "nothing the system's object lacks";
        return;
    }
    ASSERT_EQ(result, S_OK);
    // An interface passed on straight from the system's object would lead to that object's
    // IUnknown and fail here.
    EXPECT_EQ(identity_of(*handed_out.get()).get(), identity_.get()) << "one IUnknown";
    com_ptr<IAccessible> back;
    ASSERT_EQ(handed_out->QueryInterface(__uuidof(IAccessible), back.put_void()), S_OK);
    EXPECT_EQ(name_of(*back.get()), L"ours");
}

INSTANTIATE_TEST_SUITE_P(Interfaces, OverriddenInterface,
                         testing::Values(Interface{"IDispatch", IID_IDispatch, true},
                                         Interface{"IOleWindow", IID_IOleWindow, false},
                                         Interface{"IEnumVARIANT", IID_IEnumVARIANT, false},
                                         Interface{"IServiceProvider", IID_IServiceProvider, true}),
                         [](const testing::TestParamInfo<Interface>& param_info) { return param_info.param.label; });

TEST_F(OverriddenButton, TheAccessibleServiceIsTheObjectItselfAndNoOtherServiceIsOffered) {
    com_ptr<IServiceProvider> services;
    ASSERT_EQ(ours_->QueryInterface(IID_IServiceProvider, services.put_void()), S_OK);
    com_ptr<IAccessible> served;
    ASSERT_EQ(services->QueryService(__uuidof(IAccessible), __uuidof(IAccessible), served.put_void()), S_OK);
    EXPECT_EQ(identity_of(*served.get()).get(), identity_.get());
    EXPECT_EQ(name_of(*served.get()), L"ours");

    com_ptr<IUnknown> other;
    // Asks for IUnknown, which any COM object has, so the refusal must concern the service and not
    // the interface.
    EXPECT_EQ(services->QueryService(IID_IOleWindow, IID_IUnknown, other.put_void()), E_NOINTERFACE);
    EXPECT_FALSE(other);
}

}  // namespace
