#include "batch_print/run/default_printer_text.h"

#include "batch_print/run/core/printer_state_words.h"
#include "win32/default_printer.h"
#include "win32/wide.h"

namespace batch_print {

std::optional<std::u16string> default_printer() noexcept {
    try {
        if (const auto name = win32::default_printer_name()) return win32::u16(*name);
    } catch (...) {  // the name is only shown: a failure to read it shows none
    }
    return std::nullopt;
}

std::wstring default_printer_line() {
    const std::optional<std::u16string> name = default_printer();
    PrinterState state;
    if (name) {
        // With no status to be had, state stays as constructed and the line is still made from the
        // name.
        if (const auto status = win32::status_of_printer(win32::wide(*name)))
            state = {static_cast<std::uint32_t>(status->status), static_cast<std::uint32_t>(status->attributes)};
    }
    return win32::wide(default_printer_text(name, state));
}

}  // namespace batch_print
