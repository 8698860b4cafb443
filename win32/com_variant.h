#pragma once
// Owners of automation values: a BSTR freed with SysFreeString, a VARIANT cleared with
// VariantClear; and reading a plain value out of a VARIANT.
#include <windows.h>
#include <oleauto.h>

#include <string>
#include <string_view>
#include <utility>

namespace win32 {

class unique_bstr {
public:
    unique_bstr() = default;
    explicit unique_bstr(std::wstring_view text);  // raises std::bad_alloc when out of memory
    static unique_bstr attach(BSTR text) {
        unique_bstr result;
        result.text_ = text;
        return result;
    }
    unique_bstr(unique_bstr&& other) noexcept : text_(std::exchange(other.text_, nullptr)) {}
    unique_bstr& operator=(unique_bstr&& other) noexcept {
        // release() empties the source before reset() frees the old string, so only one object
        // owns each BSTR.
        if (this != &other) reset(other.release());
        return *this;
    }
    unique_bstr(const unique_bstr&) = delete;
    unique_bstr& operator=(const unique_bstr&) = delete;
    ~unique_bstr() { reset(); }

    BSTR get() const { return text_; }
    BSTR* put() {
        reset();
        return &text_;
    }
    // The slot itself, for a value passed by reference that the server may replace.
    BSTR* address() { return &text_; }
    BSTR release() { return std::exchange(text_, nullptr); }
    // Must not be given the string already held: it would be freed and then kept.
    void reset(BSTR text = nullptr) {
        if (text_) ::SysFreeString(text_);
        text_ = text;
    }
    // The length comes from the BSTR's own prefix, so embedded null characters survive.
    std::wstring str() const { return text_ ? std::wstring(text_, ::SysStringLen(text_)) : std::wstring(); }

private:
    BSTR text_ = nullptr;
};

class unique_variant {
public:
    unique_variant() { ::VariantInit(&value_); }
    unique_variant(unique_variant&& other) noexcept : value_(other.value_) { ::VariantInit(&other.value_); }
    unique_variant& operator=(unique_variant&& other) noexcept {
        if (this != &other) {
            ::VariantClear(&value_);
            // A bitwise copy takes over a string or interface pointer inside; without the
            // VariantInit that follows, both destructors would clear it.
            value_ = other.value_;
            ::VariantInit(&other.value_);
        }
        return *this;
    }
    unique_variant(const unique_variant&) = delete;
    unique_variant& operator=(const unique_variant&) = delete;
    ~unique_variant() { ::VariantClear(&value_); }

    const VARIANT& get() const { return value_; }
    VARIANT& get() { return value_; }
    VARIANT* put() {
        ::VariantClear(&value_);
        return &value_;
    }
    VARTYPE type() const { return value_.vt; }

private:
    VARIANT value_;
};

// The value as a number, converted as automation converts it (VariantChangeType to VT_I4: a
// Boolean reads -1 or 0); raises com_error with the context when it converts to none.
int number_of(const unique_variant& value, const std::wstring& context);
// A VT_BOOL value; raises com_error (DISP_E_TYPEMISMATCH) with the context for any other.
bool boolean_of(const unique_variant& value, const std::wstring& context);
// A VT_BSTR value (a null BSTR reads empty); raises com_error (DISP_E_TYPEMISMATCH) with the
// context for any other.
std::wstring text_of(const unique_variant& value, const std::wstring& context);

}  // namespace win32
