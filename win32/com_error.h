#pragma once
// A failed COM call as an exception: what was being done, the HRESULT, and the text the
// server gave in its EXCEPINFO (or the system's text for the HRESULT).
#include <windows.h>
#include <oaidl.h>

#include <stdexcept>
#include <string>

namespace win32 {

class com_error : public std::runtime_error {
public:
    com_error(const std::wstring& context, HRESULT result, const std::wstring& description = {},
              const std::wstring& source = {});
    HRESULT result() const { return result_; }
    // The server's own description, empty when it gave none.
    const std::wstring& description() const { return description_; }
    const std::wstring& source() const { return source_; }
    // Why the call failed, in the words of the server (or of the system for the HRESULT), with
    // the code: "Word was unable to read this document. (0x800A03EC)".
    std::wstring reason() const;

private:
    HRESULT result_;
    std::wstring description_;
    std::wstring source_;
};

// The code as text: "0x800A03EC".
std::wstring hresult_text(HRESULT result);

// Raises com_error when result is a failure.
void check_hresult(HRESULT result, const std::wstring& context);

// Takes the server's EXCEPINFO (filling it in when deferred), frees its strings and raises.
[[noreturn]] void throw_dispatch_exception(const std::wstring& context, EXCEPINFO& info);

}  // namespace win32
