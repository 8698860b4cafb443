/*
 * Checks how the program that serves Word or Excel documents is chosen and named. The first test
 * fixes the order in which the COM identifiers are tried, the second tells Office from WPS by the
 * file name of the program that answered, and the table at the end says which start errors allow
 * moving on to the next identifier. Together they cover the path from asking for a server to
 * naming it to the user.
 */
#include "batch_print/office/core/office_servers.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "common/utf.h"

namespace {

using batch_print::OfficeProgram;

// Gathers the identifiers as UTF-8 in the order they are offered, so that one comparison checks
// content, order and count.
std::vector<std::string> order(OfficeProgram kind) {
    std::vector<std::string> servers;
    for (const auto prog_id : batch_print::office_servers(kind))
        servers.push_back(text::utf16_to_utf8(std::u16string(prog_id)));
    return servers;
}

TEST(OfficeServers, OfficeFirstThenTheWpsProgramNewestFirst) {
    EXPECT_EQ(order(OfficeProgram::Word),
              (std::vector<std::string>{"word.Application", "KWPS.Application", "WPS.Application"}));
    EXPECT_EQ(order(OfficeProgram::Excel),
              (std::vector<std::string>{"Excel.Application", "KET.Application", "ET.Application"}));
}

// Office is told by the program that serves, never by the identifier.
TEST(OfficeServers, OnlyWordsAndExcelsOwnProgramIsOffice) {
    struct Case {
        OfficeProgram kind;
        const char16_t* program_file;
        const char* name;
    };
    // The whole file name has to match, whatever its case: winword.exe is Word, EXCEL.EXE.bak is
    // not Excel. Anything else counts as WPS, also an empty name and the other kind's program,
    // such as WINWORD.EXE when a workbook is to be served.
    const Case cases[] = {
        {OfficeProgram::Word, u"WINWORD.EXE", "Word"},
        {OfficeProgram::Word, u"winword.exe", "Word"},
        {OfficeProgram::Word, u"wps.exe", "WPS 文字"},
        {OfficeProgram::Word, u"EXCEL.EXE", "WPS 文字"},
        {OfficeProgram::Word, u"", "WPS 文字"},
        {OfficeProgram::Excel, u"EXCEL.EXE", "Excel"},
        {OfficeProgram::Excel, u"Excel.exe", "Excel"},
        {OfficeProgram::Excel, u"et.exe", "WPS 表格"},
        {OfficeProgram::Excel, u"WINWORD.EXE", "WPS 表格"},
        {OfficeProgram::Excel, u"EXCEL.EXE.bak", "WPS 表格"},
    };
    for (const Case& c : cases) {
        const std::string name =
            text::utf16_to_utf8(std::u16string(batch_print::office_program_name(c.kind, c.program_file)));
        EXPECT_EQ(name, c.name) << text::utf16_to_utf8(c.program_file);
        // Ties the two functions together: WINWORD.EXE asked about as Excel is named WPS 表格, so
        // is_office_itself must be false for it as well.
        EXPECT_EQ(batch_print::is_office_itself(c.kind, c.program_file), name == "Word" || name == "Excel");
    }
}

struct UnavailableCase {
    const char* name;
    // The HRESULT of the attempt to start the server, as an unsigned number.
    std::uint32_t code;
    bool unavailable;
};

void PrintTo(const UnavailableCase& c, std::ostream* out) { *out << c.name; }

class ServerUnavailable : public testing::TestWithParam<UnavailableCase> {};

TEST_P(ServerUnavailable, OnlyAMissingOrUnstartableServerLetsTheNextOneBeTried) {
    EXPECT_EQ(batch_print::server_unavailable(GetParam().code), GetParam().unavailable);
}

// The true rows are errors of finding or launching the program. Access denied, lack of memory and
// a server that died are false although the start failed too, so they end the search instead of
// passing to another program. Success is false as well.
INSTANTIATE_TEST_SUITE_P(Table, ServerUnavailable,
                         testing::Values(UnavailableCase{"ClassNotRegistered", 0x80040154, true},
                                         UnavailableCase{"NoSuchProgId", 0x800401F3, true},
                                         UnavailableCase{"ServerExecFailure", 0x80080005, true},
                                         UnavailableCase{"ServerDidNotRegister", 0x800401FE, true},
                                         UnavailableCase{"ProgramGone", 0x80070002, true},
                                         UnavailableCase{"ProgramPathGone", 0x80070003, true},
                                         UnavailableCase{"NotAProgram", 0x800700C1, true},
                                         UnavailableCase{"AccessDenied", 0x80070005, false},
                                         UnavailableCase{"OutOfMemory", 0x8007000E, false},
                                         UnavailableCase{"ServerDied", 0x800706BA, false},
                                         UnavailableCase{"OfficeError", 0x800A03EC, false},
                                         UnavailableCase{"Success", 0, false}),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

}  // namespace
