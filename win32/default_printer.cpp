/*
 * Asks the spooler for the default printer's name and for a printer's state. Both queries call
 * once without a buffer to learn the size, then again to fill one. The name query raises on
 * unexpected failures, whereas the state query turns a failure into an empty result.
 */
#include "default_printer.h"

#include <winspool.h>

#include <vector>

#include "unique_handle.h"
#include "win32_error.h"

namespace win32 {
namespace {

struct printer_traits {
    static HANDLE invalid() { return nullptr; }
    static bool valid(HANDLE h) { return h != nullptr; }
    static void close(HANDLE h) { ::ClosePrinter(h); }
};
// A printer opened by OpenPrinterW: closed with ClosePrinter, not CloseHandle.
using unique_printer = unique_resource<HANDLE, printer_traits>;

unique_printer open_printer(const std::wstring& name) {
    HANDLE printer = nullptr;
    if (!::OpenPrinterW(const_cast<wchar_t*>(name.c_str()), &printer, nullptr)) return {};
    return unique_printer(printer);
}

}  // namespace

std::optional<std::wstring> default_printer_name() {
    DWORD size = 0;
    if (!::GetDefaultPrinterW(nullptr, &size) && ::GetLastError() == ERROR_FILE_NOT_FOUND) return std::nullopt;
    if (size == 0) throw_last_error(L"GetDefaultPrinterW");
    std::wstring name(size, L'\0');
    if (!::GetDefaultPrinterW(name.data(), &size)) throw_last_error(L"GetDefaultPrinterW");
    // The size counts the terminating null: for "PDF" it is 4, and the name is cut to 3
    // characters.
    name.resize(size > 0 ? size - 1 : 0);
    return name;
}

std::optional<printer_status> status_of_printer(const std::wstring& name) noexcept {
    try {
        const unique_printer printer = open_printer(name);
        if (!printer) return std::nullopt;
        DWORD needed = 0;
        ::GetPrinterW(printer.get(), 2, nullptr, 0, &needed);
        // If no size was reported, needed is still 0 and is turned down here too.
        if (needed < sizeof(PRINTER_INFO_2W)) return std::nullopt;
        std::vector<BYTE> buffer(needed);
        if (!::GetPrinterW(printer.get(), 2, buffer.data(), needed, &needed)) return std::nullopt;
        const auto* info = reinterpret_cast<const PRINTER_INFO_2W*>(buffer.data());
        // Only the two numbers are copied out; the structure's string pointers lead into the
        // buffer, which ends here.
        return printer_status{info->Status, info->Attributes};
    } catch (...) {  // no memory for the buffer
        return std::nullopt;
    }
}

}  // namespace win32
