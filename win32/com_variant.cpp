/*
 * Copies the text into a new BSTR and turns a null result into std::bad_alloc.
 */
#include "com_variant.h"

#include <new>

namespace win32 {

unique_bstr::unique_bstr(std::wstring_view text)
    : text_(::SysAllocStringLen(text.data(), static_cast<UINT>(text.size()))) {
    if (!text_) throw std::bad_alloc();
}

}  // namespace win32
