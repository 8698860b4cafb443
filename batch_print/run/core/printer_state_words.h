#pragma once
// The default printer as the main window names it: its name and, where the system reports it,
// what keeps it from printing, in words.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace batch_print {

// The spooler's status bits and attributes that say a printer cannot print now, as Windows
// defines them (PRINTER_STATUS_*, PRINTER_ATTRIBUTE_WORK_OFFLINE).
struct PrinterState {
    std::uint32_t status = 0;
    std::uint32_t attributes = 0;
};

// The words for the bits that matter to someone about to print, in a fixed order, joined with
// "，" ("脱机，缺纸"); empty when nothing is wrong. Busy, printing, warming up and the like say
// nothing.
std::u16string printer_state_words(PrinterState state);

// "打印机：HP LaserJet", "打印机：HP LaserJet（脱机，缺纸）", or "没有默认打印机" when none is set.
std::u16string default_printer_text(const std::optional<std::u16string>& name, PrinterState state);

}  // namespace batch_print
