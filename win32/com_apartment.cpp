/*
 * Pairs CoInitializeEx with CoUninitialize on one thread; a failed start throws, so no unmatched
 * uninitialise follows.
 */
#include "com_apartment.h"

#include <objbase.h>

#include "com_error.h"

namespace win32 {

com_apartment::com_apartment() {
    check_hresult(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE), L"initialising COM");
}

com_apartment::~com_apartment() { ::CoUninitialize(); }

}  // namespace win32
