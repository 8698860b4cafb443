#pragma once
// The system's default printer: its name, and what the spooler reports of its state.
#include <windows.h>

#include <optional>
#include <string>

namespace win32 {

// Nothing when no default printer is set; raises win32_error when the system cannot say.
std::optional<std::wstring> default_printer_name();

struct printer_status {
    DWORD status = 0;      // PRINTER_STATUS_* bits
    DWORD attributes = 0;  // PRINTER_ATTRIBUTE_* bits
};

// Nothing when the printer cannot be opened or asked.
std::optional<printer_status> status_of_printer(const std::wstring& name) noexcept;

}  // namespace win32
