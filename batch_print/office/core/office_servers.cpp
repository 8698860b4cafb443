/*
 * Plain lookups on constants and text, with no COM call of their own. The creation loop tries the
 * identifiers from office_servers in turn and goes on to the next only while server_unavailable
 * accepts the failure's code. Once the serving program's file is known, is_office_itself judges it
 * by name, and office_program_name builds on that answer.
 */
#include "batch_print/office/core/office_servers.h"

#include "common/utf.h"

namespace batch_print {
namespace {

// The spans handed out point into these static arrays, so they stay valid for the whole run.
constexpr std::u16string_view kDocumentServers[] = {u"word.Application", u"KWPS.Application", u"WPS.Application"};
constexpr std::u16string_view kWorkbookServers[] = {u"Excel.Application", u"KET.Application", u"ET.Application"};

}  // namespace

std::span<const std::u16string_view> office_servers(OfficeProgram kind) {
    if (kind == OfficeProgram::Word) return kDocumentServers;
    return kWorkbookServers;
}

bool is_office_itself(OfficeProgram kind, std::u16string_view program_file) {
    // The whole text is compared: a name with a folder before it does not match, nor does an empty
    // one.
    return text::ascii_upper(program_file) == (kind == OfficeProgram::Word ? u"WINWORD.EXE" : u"EXCEL.EXE");
}

std::u16string_view office_program_name(OfficeProgram kind, std::u16string_view program_file) {
    const bool word = kind == OfficeProgram::Word;
    if (is_office_itself(kind, program_file)) return word ? u"Word" : u"Excel";
    return word ? u"WPS 文字" : u"WPS 表格";
}

bool server_unavailable(std::uint32_t code) {
    switch (code) {
        case 0x80040154:  // REGDB_E_CLASSNOTREG
        case 0x800401F3:  // CO_E_CLASSSTRING: no such programmatic identifier
        case 0x800401F5:  // CO_E_APPNOTFOUND
        case 0x800401FE:  // CO_E_APPDIDNTREG: the program started but never offered the class
        case 0x80080004:  // CO_E_BAD_PATH
        case 0x80080005:  // CO_E_SERVER_EXEC_FAILURE
        case 0x80070002:  // ERROR_FILE_NOT_FOUND: the registered program is gone
        case 0x80070003:  // ERROR_PATH_NOT_FOUND
        // The 0x8007 codes wrap a Win32 error in the low 16 bits: 0xC1 is error 193.
        case 0x800700C1:  // ERROR_BAD_EXE_FORMAT
            return true;
        default: return false;
    }
}

}  // namespace batch_print
