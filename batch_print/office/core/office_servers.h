#pragma once
// The automation servers that print documents and workbooks, in the order they are tried: Word
// and Excel first; where one is not installed, the WPS Office program that follows its object
// model ("KWPS.Application", then the older "WPS.Application"; "KET.Application", then
// "ET.Application").
#include <cstdint>
#include <span>
#include <string_view>

#include "batch_print/office/core/office_failure_reason.h"

namespace batch_print {

// The programmatic identifiers of the kind, in the order they are tried.
std::span<const std::u16string_view> office_servers(OfficeProgram kind);

// Whether the program that serves is Word's or Excel's own (WINWORD.EXE, EXCEL.EXE; any case).
// Only that is Microsoft Office, whatever identifier it came by: WPS can register itself under
// "Word.Application" and "Excel.Application".
bool is_office_itself(OfficeProgram kind, std::u16string_view program_file);

// The name a failure and the run record give the program: "Word" or "Excel" for Office itself,
// else the WPS program of the kind ("WPS 文字", "WPS 表格"), also when the program is not known.
std::u16string_view office_program_name(OfficeProgram kind, std::u16string_view program_file);

// Whether a creation that failed with this code found no server to start: the class is not
// registered, or its program is gone or cannot be started. Only then is the next server tried;
// any other failure is the entry's.
bool server_unavailable(std::uint32_t code);

}  // namespace batch_print
