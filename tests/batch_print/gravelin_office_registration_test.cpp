// The real Gravelin.exe in an automatic run whose Word and Excel hang in a dialog, with the
// stand-ins registered as the Office installs register: in the 64-bit registry view, in the
// 32-bit view only, and through a launcher program that starts Office and ends (the process the
// launcher started is the one that serves, and the one ended). In a Wine prefix of its own: the
// rows change the registration.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "child_process.h"
#include "gravelin_test_support.h"
#include "office_stand_ins.h"
#include "scratch_folder.h"

namespace {

using namespace gravelin_test;
using office_stand_ins::Registration;
using test_support::ChildProcess;
using test_support::ScratchFolder;
using testing::ElementsAre;

constexpr auto kRunTimeout = 120s;

void write_handoff(const ScratchFolder& temp, const ScratchFolder& docs, const std::vector<std::string>& entries) {
    test_support::write_file(temp.file(L"GravelinParaSP.Dat"),
                             utf8_with_mark({docs.path(), L"1", L"40", L"30", L"700", L"500", L"210", L"297"}));
    test_support::write_file(temp.file(L"GravelinDataSP.Dat"), crlf(entries));
}

std::vector<std::string> opened_files(const std::vector<office_stand_ins::LogEntry>& entries) {
    std::vector<std::string> files;
    for (const auto& entry : office_stand_ins::entries_of(entries, "call", "Open")) {
        const auto& name = entry.arguments.at(0);
        files.push_back(entry.object + " " + name.substr(name.find_last_of('\\') + 1));
    }
    return files;
}

// The process that showed the dialog of this object's call.
unsigned long dialog_process(const std::vector<office_stand_ins::LogEntry>& entries, const std::string& object) {
    for (const auto& dialog : office_stand_ins::entries_of(entries, "dialog"))
        if (dialog.object == object) return dialog.pid;
    return 0;
}

struct RegistrationCase {
    const char* name;
    Registration registration;
    bool identified;  // the tool can tell which process serves its object
};

void PrintTo(const RegistrationCase& row, std::ostream* out) { *out << row.name; }

class GravelinOfficeRegistration : public testing::TestWithParam<RegistrationCase> {
protected:
    // Limits scaled down to a tenth: open 12 s, print 60 s, other 6 s. (At a twentieth the first
    // Word of a newly registered class once took longer than its 6 s on a busy machine.)
    office_stand_ins::ScopedEnvironment scale_{L"GRAVELIN_OFFICE_TIMEOUT_SCALE", L"0.1"};
    office_stand_ins::StandInLog log_;
    ScratchFolder temp_;
    ScratchFolder docs_;
};

TEST_P(GravelinOfficeRegistration, AnOfficeHangingInADialogNeverHoldsTheAutomaticRun) {
    const RegistrationCase row = GetParam();
    ASSERT_TRUE(office_stand_ins::register_stand_ins(row.registration));
    for (const wchar_t* file : {L"a.doc", L"HANG-OPEN.doc", L"c.doc", L"HANG-OPEN.xlsx", L"next.xlsx"})
        test_support::write_file(docs_.file(file), "content");
    write_handoff(temp_, docs_,
                  {"   1  a.doc", "   1  HANG-OPEN.doc", "   1  c.doc", "   1  HANG-OPEN.xlsx", "   1  next.xlsx"});
    auto folder = temp_.path();
    folder.pop_back();

    ChildProcess gravelin(gravelin_program(), {{L"TMP", folder}, {L"TEMP", folder}});
    const auto ended = end_after_the_notice(gravelin, temp_, kRunTimeout);
    const auto entries = log_.entries();
    const auto stand_ins = office_stand_ins::started_processes(entries);
    EXPECT_TRUE(ended.waited) << "the run ends by itself, and its notice waits to be seen";
    ASSERT_EQ(ended.exit_code, 0u);

    EXPECT_THAT(office_stand_ins::entries_of(entries, "dialog"), testing::SizeIs(2));
    EXPECT_THAT(opened_files(entries),
                ElementsAre("Word.Documents a.doc", "Word.Documents c.doc", "Excel.Workbooks next.xlsx"))
        << "the entries after the ones that hung are printed";
    EXPECT_EQ(office_stand_ins::entries_of(entries, "call", "PrintOut").size(), 3u);
    const unsigned long hung_word = dialog_process(entries, "Word.Documents");
    const unsigned long hung_excel = dialog_process(entries, "Excel.Workbooks");
    ASSERT_NE(hung_word, 0u);
    ASSERT_NE(hung_excel, 0u);

    const auto record = record_fields_after_time(record_lines(temp_));
    std::string whole_record;
    for (const auto& line : record) whole_record += line + "\n";
    SCOPED_TRACE("the record:\n" + whole_record);
    ASSERT_EQ(record.size(), 7u);
    std::string word_fate = "Word left running \\(process not identified\\)";
    std::string excel_fate = "Excel left running \\(process not identified\\)";
    if (row.identified) {
        word_fate = "Word ended \\(process " + std::to_string(hung_word) + "\\)";
        excel_fate = "Excel ended \\(process " + std::to_string(hung_excel) + "\\)";
    }
    EXPECT_THAT(record[2],
                testing::MatchesRegex("entry\t2/5\tcopies 1\t.*HANG-OPEN\\.doc\t失败：Word 在 \\d+ 秒内没有响应\t" +
                                      word_fate));
    EXPECT_THAT(record[4],
                testing::MatchesRegex("entry\t4/5\tcopies 1\t.*HANG-OPEN\\.xlsx\t失败：Excel 在 \\d+ 秒内没有响应\t" +
                                      excel_fate));
    EXPECT_EQ(record[6], "end\tcompleted\tprinted 3\tfailed 2\tskipped 0\tstopped 0");

    if (row.identified) {
        EXPECT_TRUE(office_stand_ins::all_exited(stand_ins, 15s)) << "the Offices that hung were ended; none is left";
    } else {
        EXPECT_FALSE(office_stand_ins::all_exited({hung_word, hung_excel}, 0ms))
            << "the Offices that could not be identified are left running";
        office_stand_ins::end_processes(stand_ins);
    }
}

INSTANTIATE_TEST_SUITE_P(Registrations, GravelinOfficeRegistration,
                         testing::Values(RegistrationCase{"View64", Registration::View64, true},
                                         RegistrationCase{"View32Only", Registration::View32Only, true},
                                         RegistrationCase{"ThroughLauncher", Registration::ThroughLauncher, true}),
                         [](const testing::TestParamInfo<RegistrationCase>& row) { return row.param.name; });

}  // namespace
