#include "com_variant.h"

#include <new>

#include "com_error.h"

namespace win32 {

unique_bstr::unique_bstr(std::wstring_view text)
    : text_(::SysAllocStringLen(text.data(), static_cast<UINT>(text.size()))) {
    if (!text_) throw std::bad_alloc();
}

int number_of(const unique_variant& value, const std::wstring& context) {
    unique_variant number;
    // VariantChangeType takes its source by a non-const pointer but does not change it.
    check_hresult(::VariantChangeType(number.put(), const_cast<VARIANT*>(&value.get()), 0, VT_I4), context);
    return number.get().lVal;
}

bool boolean_of(const unique_variant& value, const std::wstring& context) {
    if (value.type() != VT_BOOL) throw com_error(context, DISP_E_TYPEMISMATCH);
    return value.get().boolVal != VARIANT_FALSE;
}

std::wstring text_of(const unique_variant& value, const std::wstring& context) {
    if (value.type() != VT_BSTR) throw com_error(context, DISP_E_TYPEMISMATCH);
    const BSTR text = value.get().bstrVal;
    return text ? std::wstring(text, ::SysStringLen(text)) : std::wstring();
}

}  // namespace win32
