#pragma once
// Late-bound automation: objects found by programmatic identifier, members called by name
// through IDispatch (GetIDsOfNames, then Invoke).
//
//   auto word = create_object(L"word.Application");
//   put_property(word.get(), L"AutomationSecurity", 3);
//   auto documents = get_object_property(word.get(), L"Documents");
//   auto document = call_object_method(documents.get(), L"open",
//                                      {com_argument::string_by_reference(path)});
//   call_method(document.get(), L"PrintOut", {}, {{L"Background", 0, false}});
//
// Positional arguments are given in their natural order; the helper reverses them for rgvarg.
// A named argument carries its place among the member's parameters (counted from 0, in the
// order of the member's type library), so that the same call can be made by position for a
// server that refuses names. The lcid is the locale argument of Invoke. A failing call raises
// com_error.
#include <windows.h>
#include <oaidl.h>

#include <cstddef>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>

#include "com_error.h"
#include "com_ptr.h"
#include "com_variant.h"

namespace win32 {

// An optional argument left out: VT_ERROR with DISP_E_PARAMNOTFOUND, the automation protocol's
// marker for an omitted optional argument (a Null is a value).
struct omitted_t {};
inline constexpr omitted_t omitted{};

// One argument value as the server receives it.
class com_argument {
public:
    com_argument(int value);                 // VT_I4
    com_argument(bool value);                // VT_BOOL
    com_argument(const wchar_t* text);       // VT_BSTR
    com_argument(std::wstring_view text);    // VT_BSTR
    com_argument(const std::wstring& text);  // VT_BSTR
    com_argument(omitted_t);                 // VT_ERROR, DISP_E_PARAMNOTFOUND
    // VT_BSTR | VT_BYREF: the server may replace the string in place.
    static com_argument string_by_reference(std::wstring_view text);

    com_argument(com_argument&&) noexcept = default;
    com_argument& operator=(com_argument&&) noexcept = default;

    // The VARIANTARG handed to Invoke; this object keeps owning what it points to.
    const VARIANT& variant() const { return value_.get(); }

private:
    com_argument() = default;
    unique_variant value_;
    std::unique_ptr<unique_bstr> referenced_;  // the string a by-reference argument points to
};

struct named_argument {
    std::wstring name;
    std::size_t place;  // among the member's parameters, from 0
    com_argument value;
};

using positional_arguments = std::initializer_list<com_argument>;
using named_arguments = std::initializer_list<named_argument>;

// How the named arguments go to the server: named (DISPIDs in rgdispidNamedArgs), or each at
// its place, with the places between left out.
enum class passing { by_name, by_position };

// The server refused the named arguments of a call: it knows an argument's name not
// (DISP_E_UNKNOWNNAME for it), takes no named arguments (DISP_E_NONAMEDARGS) or finds them not
// at the call (DISP_E_PARAMNOTFOUND). The same call by position may still be taken.
class named_arguments_refused : public com_error {
public:
    using com_error::com_error;
};

// A new object of the class registered under prog_id (CLSIDFromProgID, then CoCreateInstance).
com_ptr<IDispatch> create_object(std::wstring_view prog_id);

// The object of that class registered as running (GetActiveObject); empty when none runs or
// the class is not registered at all.
com_ptr<IDispatch> get_running_object(std::wstring_view prog_id);

unique_variant get_property(IDispatch* object, std::wstring_view name, LCID lcid = 0);
// A property whose value is an object; raises when it is not one.
com_ptr<IDispatch> get_object_property(IDispatch* object, std::wstring_view name, LCID lcid = 0);
void put_property(IDispatch* object, std::wstring_view name, const com_argument& value, LCID lcid = 0);

unique_variant call_method(IDispatch* object, std::wstring_view name, positional_arguments positional = {},
                           named_arguments named = {}, LCID lcid = 0, passing how = passing::by_name);
// A method whose result is an object; raises when it is not one.
com_ptr<IDispatch> call_object_method(IDispatch* object, std::wstring_view name, positional_arguments positional = {},
                                      named_arguments named = {}, LCID lcid = 0, passing how = passing::by_name);

// The member at a place of a collection, Item(index) counted from 1: asked as a property or a
// method, as late binding asks it (Word's Documents.Item is a method, Excel's Workbooks.Item a
// property).
com_ptr<IDispatch> item_of(IDispatch* collection, int index);

// The object inside a VT_DISPATCH result; raises when the value holds none.
com_ptr<IDispatch> object_of(const unique_variant& value, std::wstring_view what);

}  // namespace win32
