#pragma once
// The automation servers that print documents and workbooks, in the order they are tried: Word
// and Excel first; where one is not installed, the WPS Office program that follows its object
// model ("KWPS.Application", then the older "WPS.Application"; "KET.Application", then
// "ET.Application").
#include <cstdint>
#include <span>
#include <string_view>

#include "office_failure_reason.h"

namespace batch_print {

struct OfficeServer {
    std::u16string_view prog_id;  // "KWPS.Application"
    std::u16string_view program;  // "WPS 文字": the name a failure and the run record give
    // Word or Excel itself, not a program that stands in for it.
    bool office_itself = false;
};

std::span<const OfficeServer> office_servers(OfficeProgram kind);

// Whether a creation that failed with this code found no server to start: the class is not
// registered, or its program is gone or cannot be started. Only then is the next server tried;
// any other failure is the entry's.
bool server_unavailable(std::uint32_t code);

}  // namespace batch_print
