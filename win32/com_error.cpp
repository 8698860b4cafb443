#include "com_error.h"

#include <cstdio>

#include "com_variant.h"
#include "wide.h"
#include "win32_error.h"

namespace win32 {
namespace {

std::wstring hex(HRESULT result) {
    wchar_t text[16];
    std::swprintf(text, 16, L"0x%08lX", static_cast<unsigned long>(result));
    return text;
}

std::wstring message_of(const std::wstring& context, HRESULT result, const std::wstring& description) {
    const std::wstring reason = description.empty() ? system_message(static_cast<DWORD>(result)) : description;
    return context + L": " + reason + L" (" + hex(result) + L")";
}

}  // namespace

com_error::com_error(const std::wstring& context, HRESULT result, const std::wstring& description,
                     const std::wstring& source)
    : std::runtime_error(to_utf8(message_of(context, result, description))),
      result_(result),
      description_(description),
      source_(source) {}

void check_hresult(HRESULT result, const std::wstring& context) {
    if (FAILED(result)) throw com_error(context, result);
}

void throw_dispatch_exception(const std::wstring& context, EXCEPINFO& info) {
    if (info.pfnDeferredFillIn) info.pfnDeferredFillIn(&info);
    const unique_bstr description = unique_bstr::attach(info.bstrDescription);
    const unique_bstr source = unique_bstr::attach(info.bstrSource);
    const unique_bstr help_file = unique_bstr::attach(info.bstrHelpFile);
    HRESULT result = info.scode;
    if (!result && info.wCode) result = MAKE_HRESULT(SEVERITY_ERROR, FACILITY_DISPATCH, info.wCode);
    if (!result) result = DISP_E_EXCEPTION;
    throw com_error(context, result, description.str(), source.str());
}

}  // namespace win32
