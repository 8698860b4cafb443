#pragma once
// The default printer as the main window and the run record name it.
#include <optional>
#include <string>

namespace batch_print {

// Nothing when none is set or the system cannot say.
std::optional<std::u16string> default_printer() noexcept;

// "打印机：NAME", with the state where the spooler reports one ("打印机：NAME（脱机）"), or
// "没有默认打印机".
std::wstring default_printer_line();

}  // namespace batch_print
