#include "com_dispatch.h"

#include <windows.h>

#include <vector>

#include "com_error.h"
#include "com_message_filter.h"
#include "message_loops.h"

namespace win32 {

com_argument::com_argument(int value) {
    value_.get().vt = VT_I4;
    value_.get().lVal = value;
}

com_argument::com_argument(bool value) {
    value_.get().vt = VT_BOOL;
    // VARIANT_TRUE is -1 (all bits set), so a C++ true, which converts to 1, can't be stored
    // directly.
    value_.get().boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
}

com_argument::com_argument(const wchar_t* text) : com_argument(std::wstring_view(text)) {}
com_argument::com_argument(const std::wstring& text) : com_argument(std::wstring_view(text)) {}

com_argument::com_argument(std::wstring_view text) {
    unique_bstr owned(text);
    value_.get().vt = VT_BSTR;
    // release() hands the string over to the VARIANT, which leaves exactly one owner to free it.
    value_.get().bstrVal = owned.release();
}

com_argument::com_argument(omitted_t) {
    value_.get().vt = VT_ERROR;
    value_.get().scode = DISP_E_PARAMNOTFOUND;
}

com_argument com_argument::string_by_reference(std::wstring_view text) {
    com_argument argument;
    // Held on the heap so that moving the com_argument leaves the string's slot, and with it the
    // address stored in pbstrVal, unchanged.
    argument.referenced_ = std::make_unique<unique_bstr>(text);
    // The VARIANT only points at the string; clearing a VT_BYREF variant frees nothing.
    argument.value_.get().vt = VT_BSTR | VT_BYREF;
    argument.value_.get().pbstrVal = argument.referenced_->address();
    return argument;
}

namespace {

bool is_rejection(HRESULT result) { return result == RPC_E_CALL_REJECTED || result == RPC_E_SERVERCALL_RETRYLATER; }

// Runs one cross-process step again while the server rejects it as busy. A rejected call
// never ran in the server, so repeating it is safe. The message filter already retries on
// Windows; Wine hands the rejection straight to the caller, so it is repeated here, within
// the same bound, counted from the first attempt.
template <typename Step>
HRESULT retry_while_rejected(Step step) {
    const DWORD start = ::GetTickCount();
    for (;;) {
        const HRESULT result = step();
        // Checked after the step, so at least one attempt is made and the last rejection is what
        // the caller gets. The unsigned subtraction stays right when the tick count wraps: from
        // 0xFFFFFFF0 to 0x10 gives 0x20, that is 32 ms.
        if (!is_rejection(result) || ::GetTickCount() - start >= rejected_call_retry_limit_ms) return result;
        wait_handling_messages(rejected_call_retry_delay_ms);
    }
}

std::wstring quoted(std::wstring_view name) { return L"\"" + std::wstring(name) + L"\""; }

// The DISPIDs of the member and of the named arguments' names, in that order.
std::vector<DISPID> dispatch_ids(IDispatch* object, std::wstring_view member, named_arguments named) {
    std::vector<std::wstring> names{std::wstring(member)};
    for (const named_argument& argument : named) names.push_back(argument.name);
    std::vector<LPOLESTR> pointers;
    for (std::wstring& name : names) pointers.push_back(name.data());
    std::vector<DISPID> ids(names.size(), DISPID_UNKNOWN);
    const HRESULT result = retry_while_rejected([&] {
        return object->GetIDsOfNames(IID_NULL, pointers.data(), static_cast<UINT>(pointers.size()), LOCALE_USER_DEFAULT,
                                     ids.data());
    });
    if (result == DISP_E_UNKNOWNNAME && ids[0] != DISPID_UNKNOWN)
        throw named_arguments_refused(L"name look-up of the arguments of " + quoted(member), result);
    check_hresult(result, L"name look-up of " + quoted(member));
    return ids;
}

// The arguments as rgvarg holds them (last to first), and the DISPIDs of the named ones, which
// come first in it.
struct invoke_arguments {
    std::vector<VARIANT> values;
    std::vector<DISPID> named_ids;
};

// Named: the named arguments first, in the order of their DISPIDs, then the positional ones
// last to first.
invoke_arguments by_name(positional_arguments positional, named_arguments named, const std::vector<DISPID>& ids) {
    invoke_arguments arguments;
    size_t name_index = 1;
    for (const named_argument& argument : named) {
        arguments.values.push_back(argument.value.variant());
        arguments.named_ids.push_back(ids[name_index++]);
    }
    for (auto it = positional.end(); it != positional.begin();) arguments.values.push_back((--it)->variant());
    return arguments;
}

// By position: every argument at its place, the places between left out.
invoke_arguments by_position(positional_arguments positional, named_arguments named) {
    const com_argument left_out(omitted);
    std::vector<const VARIANT*> places;
    for (const com_argument& argument : positional) places.push_back(&argument.variant());
    for (const named_argument& argument : named) {
        if (places.size() <= argument.place) places.resize(argument.place + 1, &left_out.variant());
        places[argument.place] = &argument.value.variant();
    }
    invoke_arguments arguments;
    for (auto it = places.rbegin(); it != places.rend(); ++it) arguments.values.push_back(**it);
    return arguments;
}

unique_variant invoke(IDispatch* object, std::wstring_view member, WORD flags, positional_arguments positional,
                      named_arguments named, const com_argument* put_value, LCID lcid, passing how) {
    if (!object) throw com_error(quoted(member), E_POINTER);
    const bool named_call = how == passing::by_name && named.size() > 0;
    const std::vector<DISPID> ids = dispatch_ids(object, member, named_call ? named : named_arguments{});

    invoke_arguments arguments = named_call ? by_name(positional, named, ids) : by_position(positional, named);
    if (put_value) {
        arguments.values.insert(arguments.values.begin(), put_value->variant());
        arguments.named_ids.insert(arguments.named_ids.begin(), DISPID_PROPERTYPUT);
    }
    DISPPARAMS parameters{};
    parameters.rgvarg = arguments.values.empty() ? nullptr : arguments.values.data();
    parameters.cArgs = static_cast<UINT>(arguments.values.size());
    parameters.rgdispidNamedArgs = arguments.named_ids.empty() ? nullptr : arguments.named_ids.data();
    parameters.cNamedArgs = static_cast<UINT>(arguments.named_ids.size());

    unique_variant value;
    EXCEPINFO exception{};
    UINT argument_error = 0;
    const HRESULT result = retry_while_rejected([&] {
        exception = EXCEPINFO{};
        return object->Invoke(ids[0], IID_NULL, lcid, flags, &parameters, put_value ? nullptr : value.put(), &exception,
                              &argument_error);
    });
    if (SUCCEEDED(result)) return value;

    std::wstring context = quoted(member);
    if (result == DISP_E_EXCEPTION) throw_dispatch_exception(context, exception);
    if (named_call && (result == DISP_E_NONAMEDARGS || result == DISP_E_PARAMNOTFOUND))
        throw named_arguments_refused(context, result);
    if ((result == DISP_E_TYPEMISMATCH || result == DISP_E_PARAMNOTFOUND) && argument_error < arguments.values.size()) {
        const size_t named_count = arguments.named_ids.size();
        context += argument_error < named_count
                       ? L", named argument " + std::to_wstring(argument_error + 1)
                       : L", argument " + std::to_wstring(arguments.values.size() - argument_error);
    }
    throw com_error(context, result);
}

}  // namespace

com_ptr<IDispatch> create_object(std::wstring_view prog_id) {
    // Copied because a string_view need not end in the zero that CLSIDFromProgID relies on.
    const std::wstring name(prog_id);
    CLSID class_id{};
    check_hresult(::CLSIDFromProgID(name.c_str(), &class_id), L"class of " + quoted(name));
    com_ptr<IDispatch> object;
    check_hresult(::CoCreateInstance(class_id, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER, IID_IDispatch,
                                     object.put_void()),
                  L"starting " + quoted(name));
    return object;
}

com_ptr<IDispatch> get_running_object(std::wstring_view prog_id) {
    const std::wstring name(prog_id);
    CLSID class_id{};
    // Not being able to find the class counts as nothing running, whereas create_object() raises
    // for the same failure.
    if (FAILED(::CLSIDFromProgID(name.c_str(), &class_id))) return {};
    com_ptr<IUnknown> running;
    const HRESULT result = ::GetActiveObject(class_id, nullptr, running.put());
    if (result == MK_E_UNAVAILABLE) return {};
    check_hresult(result, L"finding the running " + quoted(name));
    if (!running) return {};
    com_ptr<IDispatch> object;
    check_hresult(running->QueryInterface(IID_IDispatch, object.put_void()), L"automation of " + quoted(name));
    return object;
}

unique_variant get_property(IDispatch* object, std::wstring_view name, LCID lcid) {
    return invoke(object, name, DISPATCH_PROPERTYGET, {}, {}, nullptr, lcid, passing::by_name);
}

com_ptr<IDispatch> get_object_property(IDispatch* object, std::wstring_view name, LCID lcid) {
    return object_of(get_property(object, name, lcid), name);
}

void put_property(IDispatch* object, std::wstring_view name, const com_argument& value, LCID lcid) {
    invoke(object, name, DISPATCH_PROPERTYPUT, {}, {}, &value, lcid, passing::by_name);
}

unique_variant call_method(IDispatch* object, std::wstring_view name, positional_arguments positional,
                           named_arguments named, LCID lcid, passing how) {
    return invoke(object, name, DISPATCH_METHOD, positional, named, nullptr, lcid, how);
}

com_ptr<IDispatch> call_object_method(IDispatch* object, std::wstring_view name, positional_arguments positional,
                                      named_arguments named, LCID lcid, passing how) {
    return object_of(call_method(object, name, positional, named, lcid, how), name);
}

com_ptr<IDispatch> item_of(IDispatch* collection, int index) {
    return object_of(
        invoke(collection, L"Item", DISPATCH_METHOD | DISPATCH_PROPERTYGET, {index}, {}, nullptr, 0, passing::by_name),
        L"Item");
}

com_ptr<IDispatch> object_of(const unique_variant& value, std::wstring_view what) {
    const VARIANT& variant = value.get();
    IDispatch* object = nullptr;
    if (variant.vt == VT_DISPATCH) object = variant.pdispVal;
    if (variant.vt == (VT_DISPATCH | VT_BYREF) && variant.ppdispVal) object = *variant.ppdispVal;
    // Reached for every other type and also for a VT_DISPATCH that holds a null pointer, so
    // callers never receive an empty pointer.
    if (!object) throw com_error(quoted(what) + L" gave no object", DISP_E_TYPEMISMATCH);
    // The variant is const and keeps its own reference, hence borrow() and not attach(). In
    // get_object_property() the variant is a temporary, gone by the time the caller uses the
    // result.
    return com_ptr<IDispatch>::borrow(object);
}

}  // namespace win32
