// The steps of the logon recovery test (logon_recovery_test.sh), each a program start of its own,
// since every process of the Wine prefix ends between them:
//   interrupt          an install of 300 files in the temporary folder, its Kestrow ended during
//                      the commit
//   still-interrupted  after the end of every process and a restart of Wine: the folder is as
//                      the kill left it, its journal and logon entry there
//   check              after the logon (wineboot): the recovery ran by itself and left the old
//                      version whole, nothing beside it, no logon entry, and started nothing
// Each prints what it finds; the exit code is 0 when everything holds.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <sstream>

#include "install_folder.h"
#include "win32/temporary_folder.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test_support::eventually;
using test_support::utf8;

constexpr int kFiles = 300;

// The test's own folder, the same for every step; the install under it.
const std::wstring kTest = win32::temporary_folder() + L"kestrow logon recovery\\";
const std::wstring kApp = kTest + L"app\\";
const std::wstring kKestrow = kApp + L"Kestrow.exe";
const std::wstring kNamesBefore = kTest + L"names before the update.txt";
// Where every Kestrow of the prefix writes its record: the user's temporary folder.
const std::wstring kRecord = win32::temporary_folder() + L"KestrowUpdateLog.txt";

class Checks {
public:
    void expect(bool holds, const std::string& what) {
        std::printf("%s: %s\n", holds ? "ok" : "FAILED", what.c_str());
        failed_ = failed_ || !holds;
    }
    int exit_code() const { return failed_ ? 1 : 0; }

private:
    bool failed_ = false;
};

// The record's lines without their time stamps, fields joined by " | ".
std::vector<std::string> record() {
    std::istringstream in(test_support::read_file(kRecord));
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        if (line.starts_with("\xEF\xBB\xBF")) line.erase(0, 3);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::string fields = line.substr(std::min(line.size(), line.find('\t') + 1));
        for (size_t at; (at = fields.find('\t')) != std::string::npos;) fields.replace(at, 1, " | ");
        lines.push_back(fields);
    }
    return lines;
}

std::string names_of_the_install() {
    std::string names;
    for (const auto& name : updater_tests::file_names(kApp)) names += utf8(name) + "\n";
    return names;
}

int interrupt() {
    Checks checks;
    fs::remove_all(kTest);
    fs::create_directories(kApp + L"NetUpdate");
    ::DeleteFileW(kRecord.c_str());
    updater_tests::copy_file(updater_tests::built_program(L"Kestrow.exe"), kKestrow);
    // The main program, which would write Scrivane.starts if anything started it.
    updater_tests::copy_file(updater_tests::built_program(L"updater_stand_in.exe"), kApp + L"Scrivane.exe");
    updater_tests::stage_numbered_files(kApp, kFiles);
    test_support::write_file(kNamesBefore, names_of_the_install());

    test_support::ChildProcess kestrow(kKestrow);
    checks.expect(eventually([&] { return updater_tests::journal_progress(kApp, kestrow.id()).swapped >= 1; }, 60s),
                  "Kestrow swapped a file in");
    checks.expect(::TerminateProcess(kestrow.handle(), 9) && kestrow.wait_for_exit(10s) == std::optional<DWORD>(9),
                  "Kestrow ended during its commit");
    const auto files = updater_tests::numbered_files(kApp, kFiles);
    std::printf("ended with %d of %d files new\n", files.new_files, kFiles);
    checks.expect(files.broken.empty() && files.new_files > 0 && files.old_files > 0, "every file wholly old or new");
    checks.expect(updater_tests::logon_entries_starting(kKestrow).size() == 1, "its logon entry is there");
    return checks.exit_code();
}

int still_interrupted() {
    Checks checks;
    checks.expect(updater_tests::numbered_files(kApp, kFiles).old_files < kFiles, "the folder holds both versions");
    checks.expect(test_support::exists(kApp + L"KestrowUpdate.journal"), "the journal is there");
    checks.expect(updater_tests::logon_entries_starting(kKestrow).size() == 1, "the logon entry is there");
    return checks.exit_code();
}

int check() {
    Checks checks;
    const std::string start = "start | " + utf8(kApp) + " | logon recovery";
    const auto ended = [&] {
        const auto lines = record();
        const auto started = std::find(lines.begin(), lines.end(), start);
        return started != lines.end() &&
               std::any_of(started, lines.end(), [](const std::string& line) { return line.starts_with("end | "); });
    };
    checks.expect(eventually(ended, 120s), "the logon recovery began and ended");
    checks.expect(eventually([] { return updater_tests::programs_running(kKestrow) == 0; }), "Kestrow has exited");
    const auto lines = record();
    const auto started = std::find(lines.begin(), lines.end(), start);
    const std::vector<std::string> logon_run(started, lines.end());
    for (const auto& line : logon_run) std::printf("  record: %s\n", line.c_str());
    checks.expect(logon_run.size() == 3 && logon_run[1].starts_with("recovery | undone | ") &&
                      logon_run[1].ends_with(" of 300 files swapped") &&
                      logon_run[2] == "end | set right | nothing started",
                  "its record: the folder set right, nothing started");
    const auto files = updater_tests::numbered_files(kApp, kFiles);
    checks.expect(files.old_files == kFiles, "one version: the old one, whole");
    checks.expect(names_of_the_install() == test_support::read_file(kNamesBefore), "nothing beside the files");
    checks.expect(updater_tests::logon_entries_starting(kKestrow).empty(), "no logon entry");
    checks.expect(!test_support::exists(kApp + L"Scrivane.starts"), "the main program was not started");
    if (checks.exit_code() == 0) fs::remove_all(kTest);
    return checks.exit_code();
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    const std::wstring step = argc == 2 ? argv[1] : L"";
    try {
        if (step == L"interrupt") return interrupt();
        if (step == L"still-interrupted") return still_interrupted();
        if (step == L"check") return check();
    } catch (const std::exception& error) {
        std::printf("FAILED: %s\n", error.what());
        return 1;
    }
    std::printf("usage: logon_recovery_steps interrupt|still-interrupted|check\n");
    return 2;
}
