#include "office_servers.h"

namespace batch_print {
namespace {

constexpr OfficeServer kDocumentServers[] = {
    {u"word.Application", u"Word", true},
    {u"KWPS.Application", u"WPS 文字"},
    {u"WPS.Application", u"WPS 文字"},
};

constexpr OfficeServer kWorkbookServers[] = {
    {u"Excel.Application", u"Excel", true},
    {u"KET.Application", u"WPS 表格"},
    {u"ET.Application", u"WPS 表格"},
};

}  // namespace

std::span<const OfficeServer> office_servers(OfficeProgram kind) {
    if (kind == OfficeProgram::Word) return kDocumentServers;
    return kWorkbookServers;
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
        case 0x800700C1:  // ERROR_BAD_EXE_FORMAT
            return true;
        default: return false;
    }
}

}  // namespace batch_print
