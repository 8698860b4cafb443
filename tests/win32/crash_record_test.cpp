#include "win32/crash_record.h"

#include <gtest/gtest.h>

#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "child_process.h"
#include "eventually.h"
#include "scratch_folder.h"

namespace {

using namespace std::chrono_literals;
using test_support::ChildProcess;
using test_support::read_file;
using test_support::ScratchFolder;

struct Crash {
    const char* label;
    const wchar_t* kind;          // CRASH_KIND of crash_program.exe
    DWORD code;                   // the process's exit code on Windows
    DWORD wine_exit_code;         // the exit code Wine gives instead, where it differs
    const char* exception_field;  // how the line names what happened
    // Where it happened: the line of CrashPlaces.txt that holds the crashing function, whose
    // module and offset the line names; or, where no place is known, the text the line gives.
    int place;
    const char* place_field;
    // The system's own crash handling then waits on the lock that the program's other thread
    // holds (Wine's start of its debugger allocates): the test ends the program after the line.
    bool system_handling_waits;
};

void PrintTo(const Crash& c, std::ostream* out) { *out << c.label; }

std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::istringstream in(text);
    for (std::string part; std::getline(in, part, separator);) parts.push_back(part);
    return parts;
}

std::wstring program_beside_this_test(const wchar_t* name) {
    std::wstring self(32768, L'\0');
    self.resize(::GetModuleFileNameW(nullptr, self.data(), static_cast<DWORD>(self.size())));
    return self.substr(0, self.rfind(L'\\') + 1) + name;
}

class CrashRecord : public testing::TestWithParam<Crash> {};

// The real crash of a real process: the record gets one line with what happened, where (the
// module and offset of the faulting instruction, inside the function that crashed) and the
// version; the process then ends as the system ends a crashed program.
TEST_P(CrashRecord, TheCrashedProgramLeavesOneLineNamingThePlace) {
    const Crash crash = GetParam();
    ScratchFolder folder;
    std::optional<DWORD> exit_code;
    std::string record;
    {
        ChildProcess program(program_beside_this_test(L"crash_program.exe"),
                             {{L"TMP", folder.path()}, {L"TEMP", folder.path()}, {L"CRASH_KIND", crash.kind}});
        const bool written = test_support::eventually(
            [&] {
                record = read_file(folder.file(L"CrashProgramLog.txt"));
                return record.ends_with("\r\n");
            },
            60s);
        ASSERT_TRUE(written) << "no line in the record: " << record;
        if (crash.system_handling_waits) {
            program.kill();
        } else {
            exit_code = program.wait_for_exit(60s);
            ASSERT_TRUE(exit_code.has_value()) << "the crashed program did not end";
            EXPECT_TRUE(*exit_code == crash.code || *exit_code == crash.wine_exit_code) << std::hex << *exit_code;
        }
    }

    record = read_file(folder.file(L"CrashProgramLog.txt"));
    ASSERT_TRUE(record.starts_with("\xEF\xBB\xBF")) << record;
    ASSERT_TRUE(record.ends_with("\r\n")) << record;
    const std::vector<std::string> lines = split(record.substr(3, record.size() - 5), '\n');
    ASSERT_EQ(lines.size(), 1u) << record;
    const std::vector<std::string> fields = split(lines[0], '\t');
    ASSERT_EQ(fields.size(), 5u) << record;
    EXPECT_EQ(fields[0].size(), std::string("2026-12-15 09:05:03").size()) << fields[0];
    EXPECT_EQ(fields[1], "crash");
    EXPECT_TRUE(fields[2].starts_with(crash.exception_field)) << fields[2];
    EXPECT_EQ(fields[4], "version 9.8.7-test");
    if (crash.place < 0) {
        EXPECT_EQ(fields[3], crash.place_field);
        return;
    }

    const std::string module = "crash_program.exe+0x";
    ASSERT_TRUE(fields[3].starts_with(module)) << fields[3];
    const unsigned long long offset = std::stoull(fields[3].substr(module.size()), nullptr, 16);
    const std::vector<std::string> places = split(read_file(folder.file(L"CrashPlaces.txt")), '\n');
    ASSERT_GT(places.size(), static_cast<size_t>(crash.place));
    const unsigned long long function = std::stoull(places[crash.place], nullptr, 16);
    EXPECT_GE(offset, function) << fields[3];
    EXPECT_LT(offset, function + 256) << fields[3];
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, CrashRecord,
    testing::Values(Crash{"AccessViolation", L"access_violation", 0xC0000005, 0xC0000005,
                          "exception 0xC0000005 access violation writing 0x0", 0, nullptr, false},
                    // Wine 8 ends a process whose stack overflowed with 0, after the line was
                    // written.
                    Crash{"StackOverflow", L"stack_overflow", 0xC00000FD, 0, "exception 0xC00000FD stack overflow", 1,
                          nullptr, false},
                    // The exception's text, its tab made a blank; the program ends as failing fast.
                    Crash{"UncaughtException", L"terminate", 0xC0000602, 0xC0000602, "std::terminate", -1,
                          "the list could not be read", false},
                    Crash{"AccessViolationWhileTheHeapIsLocked", L"access_violation_heap_locked", 0, 0,
                          "exception 0xC0000005 access violation writing 0x0", 0, nullptr, true}),
    [](const testing::TestParamInfo<Crash>& param_info) { return std::string(param_info.param.label); });

}  // namespace
