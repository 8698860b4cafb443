/*
 * Turns failed COM results into com_error exceptions. check_hresult() serves plain HRESULTs and
 * throw_dispatch_exception() the EXCEPINFO of an Invoke; the constructor joins context,
 * description and code into the UTF-8 text of what(), while reason() rebuilds the same text
 * without the context.
 */
#include "com_error.h"

#include <cstdio>

#include "com_variant.h"
#include "wide.h"
#include "win32_error.h"

namespace win32 {
namespace {

std::wstring reason_of(HRESULT result, const std::wstring& description) {
    const std::wstring text = description.empty() ? system_message(static_cast<DWORD>(result)) : description;
    return text + L" (" + hresult_text(result) + L")";
}

std::wstring message_of(const std::wstring& context, HRESULT result, const std::wstring& description) {
    return context + L": " + reason_of(result, description);
}

}  // namespace

std::wstring hresult_text(HRESULT result) {
    // The prefix, eight digits and the zero take 11 of the 16 places.
    wchar_t text[16];
    std::swprintf(text, 16, L"0x%08lX", static_cast<unsigned long>(result));
    return text;
}

com_error::com_error(const std::wstring& context, HRESULT result, const std::wstring& description,
                     const std::wstring& source)
    : std::runtime_error(to_utf8(message_of(context, result, description))),
      result_(result),
      description_(description),
      source_(source) {}

std::wstring com_error::reason() const { return reason_of(result_, description_); }

void check_hresult(HRESULT result, const std::wstring& context) {
    if (FAILED(result)) throw com_error(context, result);
}

void throw_dispatch_exception(const std::wstring& context, EXCEPINFO& info) {
    // Must come first: a server that defers filling in has not yet set the fields read below.
    if (info.pfnDeferredFillIn) info.pfnDeferredFillIn(&info);
    const unique_bstr description = unique_bstr::attach(info.bstrDescription);
    const unique_bstr source = unique_bstr::attach(info.bstrSource);
    const unique_bstr help_file = unique_bstr::attach(info.bstrHelpFile);
    HRESULT result = info.scode;
    // A server may give wCode instead of scode: 1004 (0x3EC) becomes 0x800203EC. With neither set,
    // the general DISP_E_EXCEPTION stands in.
    if (!result && info.wCode) result = MAKE_HRESULT(SEVERITY_ERROR, FACILITY_DISPATCH, info.wCode);
    if (!result) result = DISP_E_EXCEPTION;
    throw com_error(context, result, description.str(), source.str());
}

}  // namespace win32
