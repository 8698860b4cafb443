#include "default_printer.h"

#include <winspool.h>

#include <vector>

#include "win32_error.h"

namespace win32 {
namespace {

class printer_handle {
public:
    explicit printer_handle(const std::wstring& name) {
        if (!::OpenPrinterW(const_cast<wchar_t*>(name.c_str()), &handle_, nullptr)) handle_ = nullptr;
    }
    printer_handle(const printer_handle&) = delete;
    printer_handle& operator=(const printer_handle&) = delete;
    ~printer_handle() {
        if (handle_) ::ClosePrinter(handle_);
    }
    HANDLE get() const { return handle_; }

private:
    HANDLE handle_ = nullptr;
};

}  // namespace

std::optional<std::wstring> default_printer_name() {
    DWORD size = 0;
    if (!::GetDefaultPrinterW(nullptr, &size) && ::GetLastError() == ERROR_FILE_NOT_FOUND) return std::nullopt;
    if (size == 0) throw_last_error(L"GetDefaultPrinterW");
    std::wstring name(size, L'\0');
    if (!::GetDefaultPrinterW(name.data(), &size)) throw_last_error(L"GetDefaultPrinterW");
    name.resize(size > 0 ? size - 1 : 0);
    return name;
}

std::optional<printer_status> status_of_printer(const std::wstring& name) noexcept {
    try {
        const printer_handle printer(name);
        if (!printer.get()) return std::nullopt;
        DWORD needed = 0;
        ::GetPrinterW(printer.get(), 2, nullptr, 0, &needed);
        if (needed < sizeof(PRINTER_INFO_2W)) return std::nullopt;
        std::vector<BYTE> buffer(needed);
        if (!::GetPrinterW(printer.get(), 2, buffer.data(), needed, &needed)) return std::nullopt;
        const auto* info = reinterpret_cast<const PRINTER_INFO_2W*>(buffer.data());
        return printer_status{info->Status, info->Attributes};
    } catch (...) {  // no memory for the buffer
        return std::nullopt;
    }
}

}  // namespace win32
