/*
 * Checks which automation servers are tried for each kind of document, and which start errors
 * allow moving on to the next. The first test flattens the server list into strings, so order,
 * names and the office_itself flag are compared together. The table then fixes the yes or no
 * answer for single error codes. Together they describe a fallback: go down the list while
 * server_unavailable says true.
 */
#include "batch_print/core/office_servers.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "common/utf.h"

namespace {

using batch_print::OfficeProgram;

std::vector<std::string> order(OfficeProgram kind) {
    std::vector<std::string> servers;
    for (const auto& server : batch_print::office_servers(kind))
        servers.push_back(text::utf16_to_utf8(std::u16string(server.prog_id)) + " " +
                          text::utf16_to_utf8(std::u16string(server.program)) +
                          (server.office_itself ? " (itself)" : ""));
    return servers;
}

// Vector equality is strict: an extra server, a swapped pair or a changed letter case in an
// identifier fails the test.
TEST(OfficeServers, OfficeFirstThenTheWpsProgramNewestFirst) {
    EXPECT_EQ(order(OfficeProgram::Word),
              (std::vector<std::string>{"word.Application Word (itself)", "KWPS.Application WPS 文字",
                                        "WPS.Application WPS 文字"}));
    EXPECT_EQ(order(OfficeProgram::Excel),
              (std::vector<std::string>{"Excel.Application Excel (itself)", "KET.Application WPS 表格",
                                        "ET.Application WPS 表格"}));
}

struct UnavailableCase {
    const char* name;
    std::uint32_t code;
    bool unavailable;
};

void PrintTo(const UnavailableCase& c, std::ostream* out) { *out << c.name; }

class ServerUnavailable : public testing::TestWithParam<UnavailableCase> {};

// False means the error belongs to a server that exists, so trying another program would hide the
// real failure.
TEST_P(ServerUnavailable, OnlyAMissingOrUnstartableServerLetsTheNextOneBeTried) {
    EXPECT_EQ(batch_print::server_unavailable(GetParam().code), GetParam().unavailable);
}

// Codes of the form 0x8007xxxx wrap a Windows error number, and that form alone does not decide:
// 0x80070002 is true while 0x80070005 is false. Zero is success and must also be false.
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
