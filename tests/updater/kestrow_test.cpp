// Kestrow.exe applying a staged update in a test install folder, with running stand-ins of the
// suite's programs. These tests stop processes by name: they run in a Wine prefix of their own.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <sstream>

#include "install_folder.h"
#include "updater/lock/core/update_lock_name.h"
#include "updater/lock/program_folder_key.h"
#include "win32/unique_handle.h"
#include "win32/wide.h"
#include "win32/win32_error.h"

namespace {

using namespace std::chrono_literals;
using test_support::ChildProcess;
using test_support::eventually;
using test_support::read_file;
using test_support::ScratchFolder;
using test_support::write_file;
using updater_tests::InstallFolder;
using updater_tests::lines_of;

const std::wstring kCompleted = L"更新完成!";
const std::wstring kCopyFailed = L"更新文件失败！\r你可以尝试以管理员身份运行主程序之后再升级！";
const std::wstring kNoIndex = L"没有发现更新信息交换文件！\r你可以尝试以管理员身份运行主程序之后再升级！";
const std::vector<std::wstring> kSuite{L"Scrivane.exe", L"Tolmere.exe", L"Fennick.exe", L"Gravelin.exe",
                                       L"xGravelin.exe"};

// The install with the suite's stand-ins and an unrelated program running, old files in place
// and new ones staged: a new Scrivane.exe (the stand-in with bytes appended), data files held
// by running stand-ins, and a file in a subfolder.
class KestrowRun : public testing::Test {
protected:
    void SetUp() override {
        for (const auto& name : kSuite) install.add_stand_in(name);
        install.add_stand_in(L"Bystander.exe");
        write_file(install.app() + L"Bystander.lock", "held by the unrelated program");
        write_file(install.app() + L"sub\\Notes.txt", "old notes, longer than the new ones");
        write_file(install.app() + L"Tolmere.lock", "old Tolmere data");

        write_file(install.staged(L"Scrivane.exe"), read_file(install.app() + L"Scrivane.exe") + "\nstaged build 2");
        write_file(install.staged(L"sub\\Notes.txt"), "new notes");
        write_file(install.staged(L"Gravelin.lock"), "new Gravelin data");
        write_file(install.staged(L"xGravelin.lock"), "new xGravelin data");
        write_file(install.staged(L"Tolmere.lock"), "new Tolmere data");
        write_file(install.staged(L"Bystander.lock"), "must not arrive");

        for (const auto& name : kSuite) install.start(name);
        install.start(L"Bystander.exe");
    }

    std::wstring kestrow_path() const { return install.app() + L"Kestrow.exe"; }

    // Kestrow (by default as installed) with its update record in the test's temporary folder.
    std::unique_ptr<ChildProcess> start_kestrow(const std::wstring& program = {}) const {
        return std::make_unique<ChildProcess>(
            program.empty() ? kestrow_path() : program,
            std::map<std::wstring, std::wstring>{{L"TMP", temp.path()}, {L"TEMP", temp.path()}});
    }

    // Starts Kestrow and returns the first message box's text once it shows; before it is
    // answered, at_message runs.
    std::wstring run_kestrow(const std::function<void(HWND window)>& during_run = {},
                             const std::function<void(HWND window)>& at_message = {},
                             const std::wstring& program = {}) {
        kestrow = start_kestrow(program);
        const HWND window = kestrow->wait_for_window(L"TfrmMain", 20s);
        EXPECT_NE(window, nullptr);
        if (during_run) during_run(window);
        const HWND box = kestrow->wait_for_message_box(30s);
        if (!box) return L"<no message box>";
        const auto seen = test_support::read_message_box(box);
        if (at_message) at_message(window);
        test_support::press_button(box, IDOK);
        return seen.text;
    }

    std::vector<std::string> scrivane_starts() const { return lines_of(install.app() + L"Scrivane.starts"); }
    // The update completed: its message, then Kestrow ends by itself, and the main program it
    // started writes its start beside the one of the test's own.
    void expect_completed(const std::wstring& text) const {
        EXPECT_EQ(text, kCompleted);
        EXPECT_EQ(kestrow->wait_for_exit(10s), std::optional<DWORD>(0));
        EXPECT_TRUE(eventually([&] { return scrivane_starts().size() == 2; })) << scrivane_starts().size();
    }
    // Once Kestrow has ended, every main program it started runs (a stand-in runs until it is
    // stopped): when as many run as the test expects, no start is still to come.
    bool main_programs_running(std::size_t expected) const {
        return eventually([&] { return updater_tests::programs_running(install.app() + L"Scrivane.exe") == expected; });
    }
    // Kestrow's run begins by writing its hint: with another text put there first, the moment the
    // run begins can be seen. Put before the update timer's 2 s have passed.
    static bool run_begins(HWND window) {
        const HWND hint = ::GetDlgItem(window, 100);
        ::SetWindowTextW(hint, L"(before the run)");
        return eventually(
            [&] {
                wchar_t text[64] = {};
                ::GetWindowTextW(hint, text, 64);
                return std::wstring(text) == L"正在准备更新文件...";
            },
            20s);
    }

    std::wstring record_path() const { return temp.file(L"KestrowUpdateLog.txt"); }

    // The record's lines without their time stamps, fields joined by " | ".
    std::vector<std::string> record() const {
        std::string bytes = read_file(record_path());
        EXPECT_TRUE(bytes.starts_with("\xEF\xBB\xBF")) << "byte-order mark";
        std::vector<std::string> lines;
        std::istringstream in(bytes.substr(std::min<size_t>(bytes.size(), 3)));
        for (std::string line; std::getline(in, line);) {
            EXPECT_TRUE(line.ends_with("\r")) << line;
            line.pop_back();
            const auto tab = line.find('\t');
            EXPECT_EQ(tab, 19u) << line;  // "2026-12-15 09:05:03"
            std::string fields = line.substr(tab + 1);
            for (size_t at; (at = fields.find('\t')) != std::string::npos;) fields.replace(at, 1, " | ");
            lines.push_back(fields);
        }
        return lines;
    }

    ScratchFolder temp;
    InstallFolder install;
    std::unique_ptr<ChildProcess> kestrow;
};

TEST_F(KestrowRun, StopsTheSuiteCopiesEveryStagedFileReportsAndRestartsTheMainProgram) {
    install.write_index(
        "xGravelin.lock\t1\r\nGravelin.lock\t2\r\nScrivane.exe\t2.0.1\t2024-05-01\r\nsub\\Notes.txt\t3\r\n");
    const auto staging_before = updater_tests::folder_contents(install.app() + L"NetUpdate\\");
    const auto names_before = updater_tests::file_names(install.scratch());

    std::vector<bool> suite_running, bystander_running;
    bool window_kept = false;
    const auto text = run_kestrow(
        [&](HWND window) {
            // Once the run is under way, a close request must wait for its end.
            ASSERT_TRUE(install.running(L"Tolmere.exe").wait_for_exit(10s));
            ::PostMessageW(window, WM_CLOSE, 0, 0);
        },
        [&](HWND window) {
            window_kept = ::IsWindow(window);
            for (const auto& name : kSuite) suite_running.push_back(install.running(name).running());
            bystander_running.push_back(install.running(L"Bystander.exe").running());
        });

    expect_completed(text);
    EXPECT_TRUE(window_kept);
    EXPECT_EQ(suite_running, std::vector<bool>(kSuite.size(), false));
    EXPECT_EQ(bystander_running, std::vector<bool>{true});
    // The locked files could only be replaced once their holders had exited.
    for (const auto* path : {L"xGravelin.lock", L"Gravelin.lock", L"Scrivane.exe", L"sub\\Notes.txt"})
        EXPECT_TRUE(read_file(install.app() + path) == read_file(install.staged(path))) << test_support::utf8(path);
    EXPECT_EQ(read_file(install.app() + L"Tolmere.lock"), "old Tolmere data");
    EXPECT_TRUE(updater_tests::folder_contents(install.app() + L"NetUpdate\\") == staging_before);
    EXPECT_EQ(updater_tests::file_names(install.scratch()), names_before);

    auto lines = record();
    ASSERT_EQ(lines.size(), 13u);
    EXPECT_EQ(lines[0], "start | " + test_support::utf8(install.app()) + " | 4 | 1");
    std::vector<std::string> stopped(lines.begin() + 1, lines.begin() + 6);
    for (auto& line : stopped) line = line.substr(0, line.find(" | ")) + line.substr(line.rfind(" | "));
    std::sort(stopped.begin(), stopped.end());
    EXPECT_EQ(stopped, (std::vector<std::string>{"stopped | exited", "stopped | exited", "stopped | exited",
                                                 "stopped | exited", "stopped | exited"}));
    EXPECT_NE(lines[1].find("Scrivane.exe | " + std::to_string(install.running(L"Scrivane.exe").id())),
              std::string::npos)
        << lines[1];
    EXPECT_EQ(
        std::vector<std::string>(lines.begin() + 6, lines.end()),
        (std::vector<std::string>{"prepare | done | 4", "line | 1 | xGravelin.lock | replaced | 1",
                                  "line | 2 | Gravelin.lock | replaced | 1", "line | 3 | Scrivane.exe | replaced | 1",
                                  "line | 4 | sub\\Notes.txt | replaced | 1", "commit | done | 4",
                                  "end | completed | main program started"}));
}

TEST_F(KestrowRun, EmptyIndexStopsNothingReportsCompletionAndStartsTheMainProgram) {
    install.write_index("");
    // A record near its limit drops its older half and stays under 1 MiB.
    std::string full = "\xEF\xBB\xBF";
    while (full.size() < (1u << 20) - 60) full += "2026-01-01 00:00:00\tline\t1\told.txt\treplaced\t1\r\n";
    write_file(record_path(), full);
    expect_completed(run_kestrow());
    for (const auto& name : kSuite) EXPECT_TRUE(install.running(name).running()) << test_support::utf8(name);

    const auto after = read_file(record_path());
    EXPECT_LE(after.size(), 1u << 20);
    EXPECT_LT(after.size(), full.size() / 2 + 200);
    const auto lines = record();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0], "line | 1 | old.txt | replaced | 1");
    EXPECT_EQ(lines[lines.size() - 2], "start | " + test_support::utf8(install.app()) + " | 0 | 1");
    EXPECT_EQ(lines.back(), "end | completed | main program started");
}

TEST_F(KestrowRun, WindowAsLaidOutAndWithoutAnIndexOnlyItsMessage) {
    const auto names_before = updater_tests::folder_contents(install.scratch());
    const DWORD started = ::GetTickCount();
    const auto text = run_kestrow([&](HWND window) {
        wchar_t caption[64] = {};
        ::GetWindowTextW(window, caption, 64);
        EXPECT_EQ(std::wstring(caption), L"Quillora Windows客户端更新");
        RECT client{};
        ::GetClientRect(window, &client);
        EXPECT_EQ(client.right, 402);
        EXPECT_EQ(client.bottom, 131);
        RECT frame{};
        ::GetWindowRect(window, &frame);
        EXPECT_NEAR((frame.left + frame.right) / 2, ::GetSystemMetrics(SM_CXSCREEN) / 2, 1);
        EXPECT_NEAR((frame.top + frame.bottom) / 2, ::GetSystemMetrics(SM_CYSCREEN) / 2, 1);
        EXPECT_TRUE(::GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_APPWINDOW);

        const HWND hint = ::GetDlgItem(window, 100);
        ASSERT_NE(hint, nullptr);
        wchar_t hint_text[64] = {};
        ::GetWindowTextW(hint, hint_text, 64);
        EXPECT_EQ(std::wstring(hint_text), L"正在准备更新文件...");
        RECT place{};
        ::GetWindowRect(hint, &place);
        ::MapWindowPoints(HWND_DESKTOP, window, reinterpret_cast<POINT*>(&place), 2);
        EXPECT_EQ(place.left, 32);
        EXPECT_EQ(place.top, 16);
        EXPECT_EQ(place.right - place.left, 353);
        EXPECT_EQ(place.bottom - place.top, 89);
    });
    EXPECT_EQ(text, kNoIndex);
    EXPECT_GE(::GetTickCount() - started, 1500u);  // the update timer runs the update 2000 ms after showing
    EXPECT_EQ(kestrow->wait_for_exit(10s), std::optional<DWORD>(0));
    for (const auto& name : kSuite) EXPECT_TRUE(install.running(name).running()) << test_support::utf8(name);
    EXPECT_TRUE(main_programs_running(1)) << "only the test's own";
    EXPECT_EQ(scrivane_starts().size(), 1u);
    EXPECT_TRUE(updater_tests::folder_contents(install.scratch()) == names_before);
    EXPECT_EQ(record(), (std::vector<std::string>{"start | " + test_support::utf8(install.app()) + " | no index",
                                                  "end | no index | main program not started"}));
}

// A target held open without sharing by a program that lets go 5 s after the suite was
// stopped (about 3 s after the first try): the replace is tried again until it passes.
TEST_F(KestrowRun, TargetHeldForAWhileIsReplacedOnALaterTry) {
    install.add_stand_in(L"Holder.exe");
    write_file(install.app() + L"Holder.hold-ms", "5000");
    install.start(L"Holder.exe");
    write_file(install.staged(L"Holder.lock"), "new holder data");
    install.write_index("Holder.lock\t1\r\nsub\\Notes.txt\t2\r\n");

    const auto text = run_kestrow([&](HWND) {
        ASSERT_TRUE(install.running(L"Tolmere.exe").wait_for_exit(10s));
        write_file(install.app() + L"Holder.go", "");
    });
    expect_completed(text);
    EXPECT_EQ(read_file(install.app() + L"Holder.lock"), "new holder data");
    EXPECT_EQ(read_file(install.app() + L"sub\\Notes.txt"), "new notes");

    const auto lines = record();
    ASSERT_EQ(lines.size(), 11u);
    EXPECT_EQ(lines[6], "prepare | done | 2");
    const std::string replaced = "line | 1 | Holder.lock | replaced | ";
    ASSERT_TRUE(lines[7].starts_with(replaced)) << lines[7];
    const int tries = std::stoi(lines[7].substr(replaced.size()));
    EXPECT_GT(tries, 2) << lines[7];
    EXPECT_LT(tries, 13) << lines[7];
    EXPECT_EQ(lines[8], "line | 2 | sub\\Notes.txt | replaced | 1");
    EXPECT_EQ(lines[9], "commit | done | 2");
    EXPECT_EQ(lines[10], "end | completed | main program started");
}

// A second Kestrow for the same program folder, started once the first one's window shows: it
// ends by itself without a window or message, and the first one's update is the only one.
TEST_F(KestrowRun, TwoKestrowsStartedOneAfterTheOtherUpdateOnce) {
    install.write_index("Gravelin.lock\t1\r\nScrivane.exe\t2.0.1\r\nsub\\Notes.txt\t3\r\n");
    const auto staging_before = updater_tests::folder_contents(install.app() + L"NetUpdate\\");
    const auto names_before = updater_tests::file_names(install.scratch());

    kestrow = start_kestrow();
    ASSERT_NE(kestrow->wait_for_window(L"TfrmMain", 20s), nullptr) << "the first one holds the update";
    const auto second = start_kestrow();
    EXPECT_EQ(second->wait_for_exit(20s), std::optional<DWORD>(0));
    const HWND box = kestrow->wait_for_message_box(30s);
    ASSERT_NE(box, nullptr);
    const auto text = test_support::read_message_box(box).text;
    test_support::press_button(box, IDOK);
    expect_completed(text);

    for (const auto* path : {L"Gravelin.lock", L"Scrivane.exe", L"sub\\Notes.txt"})
        EXPECT_TRUE(read_file(install.app() + path) == read_file(install.staged(path))) << test_support::utf8(path);
    EXPECT_TRUE(main_programs_running(1)) << "the one the update started";
    EXPECT_EQ(scrivane_starts().size(), 2u);
    EXPECT_TRUE(updater_tests::folder_contents(install.app() + L"NetUpdate\\") == staging_before);
    EXPECT_EQ(updater_tests::file_names(install.scratch()), names_before);

    const std::string app = test_support::utf8(install.app());
    const auto lines = record();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "start | " + app + " | 3 | 1"), 1);
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [&](const std::string& line) {
                                return line.starts_with("start | " + app + " | another update is running | ");
                            }),
              1);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "end | completed | main program started"), 1);
    EXPECT_EQ(lines.back(), "end | completed | main program started");
}

// The first Kestrow waits on its message box when the second starts: the second brings that
// box to the front, stops nothing, and ends.
TEST_F(KestrowRun, ASecondKestrowBringsTheRunningOneForwardAndTouchesNothing) {
    const auto names_before = updater_tests::folder_contents(install.scratch());
    kestrow = start_kestrow();
    ASSERT_NE(kestrow->wait_for_window(L"TfrmMain", 20s), nullptr);
    const HWND box = kestrow->wait_for_message_box(30s);
    ASSERT_NE(box, nullptr);

    // Another window in front first, so that the second Kestrow has something to do.
    const HWND other = ::CreateWindowExW(0, L"STATIC", L"in front", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 100,
                                         nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(other, nullptr);
    ::SetForegroundWindow(other);
    ASSERT_TRUE(eventually([&] { return ::GetForegroundWindow() == other; }));

    const auto second = start_kestrow();
    EXPECT_EQ(second->wait_for_exit(20s), std::optional<DWORD>(0));
    // The second asked for the switch before it ended; the system may finish it a moment later.
    EXPECT_TRUE(eventually([&] { return ::GetForegroundWindow() == box; }))
        << "foreground: " << ::GetForegroundWindow() << ", first Kestrow's box: " << box;
    ::DestroyWindow(other);

    EXPECT_EQ(test_support::read_message_box(box).text, kNoIndex);
    test_support::press_button(box, IDOK);
    EXPECT_EQ(kestrow->wait_for_exit(10s), std::optional<DWORD>(0));
    for (const auto& name : kSuite) EXPECT_TRUE(install.running(name).running()) << test_support::utf8(name);
    EXPECT_EQ(scrivane_starts().size(), 1u);
    EXPECT_TRUE(updater_tests::folder_contents(install.scratch()) == names_before);
    const std::string app = test_support::utf8(install.app());
    EXPECT_EQ(record(), (std::vector<std::string>{
                            "start | " + app + " | no index", "end | no index | main program not started",
                            "start | " + app + " | another update is running | its window brought to the front"}));
}

// Another program has the index open without sharing when Kestrow first reads it, and lets go
// 4 s later: the read is tried again and the update completes. The index has no byte-order
// mark: it is read in the ANSI code page (报告.txt in GBK).
TEST_F(KestrowRun, IndexHeldForFourSecondsIsReadOnALaterTry) {
    write_file(install.staged(L"报告.txt"), "new report");
    install.write_index("sub\\Notes.txt\t1\r\n\xB1\xA8\xB8\xE6.txt\t2\r\n");
    win32::unique_handle held(::CreateFileW(install.staged(L"NowUpdateFile.Txt").c_str(), GENERIC_READ | GENERIC_WRITE,
                                            0, nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(held);
    const auto text = run_kestrow([&](HWND window) {
        ASSERT_TRUE(run_begins(window));
        ::Sleep(4000);  // the other program's hold, as the case describes it
        held.reset();
    });
    expect_completed(text);
    EXPECT_EQ(read_file(install.app() + L"sub\\Notes.txt"), "new notes");
    EXPECT_EQ(read_file(install.app() + L"报告.txt"), "new report");

    const auto lines = record();
    ASSERT_FALSE(lines.empty());
    const std::string start = "start | " + test_support::utf8(install.app()) + " | 2 | ";
    ASSERT_TRUE(lines[0].starts_with(start)) << lines[0];
    const int tries = std::stoi(lines[0].substr(start.size()));
    EXPECT_GT(tries, 2) << lines[0];
    EXPECT_LT(tries, 13) << lines[0];
    EXPECT_EQ(lines.back(), "end | completed | main program started");
}

// An index held for good: after the retries, the failure message; then Kestrow ends by itself,
// having stopped, copied and started nothing, and its record ends naming the index and the
// system's reason.
TEST_F(KestrowRun, IndexHeldForGoodEndsTheUpdateLikeAFailedCopy) {
    install.write_index("sub\\Notes.txt\t1\r\n");
    const std::wstring index = install.staged(L"NowUpdateFile.Txt");
    const win32::unique_handle held(
        ::CreateFileW(index.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(held);
    const auto names_before = updater_tests::folder_contents(install.scratch());

    std::vector<bool> suite_running;
    const auto text = run_kestrow({}, [&](HWND) {
        for (const auto& name : kSuite) suite_running.push_back(install.running(name).running());
    });
    EXPECT_EQ(text, kCopyFailed);
    EXPECT_EQ(kestrow->wait_for_exit(10s), std::optional<DWORD>(0));
    EXPECT_EQ(suite_running, std::vector<bool>(kSuite.size(), true));
    EXPECT_EQ(read_file(install.app() + L"sub\\Notes.txt"), "old notes, longer than the new ones");
    EXPECT_TRUE(main_programs_running(1)) << "only the test's own";
    EXPECT_EQ(scrivane_starts().size(), 1u);
    EXPECT_TRUE(updater_tests::folder_contents(install.scratch()) == names_before);

    const std::string app = test_support::utf8(install.app());
    const auto lines = record();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "start | " + app + " | index unreadable | 13");
    const std::string end = "end | failed | main program not started | " + test_support::utf8(index) + " | ";
    EXPECT_TRUE(lines[1].starts_with(end)) << lines[1];
    EXPECT_TRUE(lines[1].ends_with(win32::to_utf8(win32::system_message(ERROR_SHARING_VIOLATION)))) << lines[1];
}

// With many files to copy, the window answers messages between them (a window that answers
// none for 5 s is "not responding" to Windows).
TEST_F(KestrowRun, AnswersMessagesWhileItCopiesManyFiles) {
    constexpr int kFiles = 400;
    std::filesystem::create_directories(install.app() + L"many");
    std::filesystem::create_directories(install.staged(L"many"));
    std::string index;
    for (int i = 0; i < kFiles; ++i) {
        const std::wstring name = L"many\\f" + std::to_wstring(i) + L".txt";
        write_file(install.staged(name), "new " + test_support::utf8(name));
        index += test_support::utf8(name) + "\t1\r\n";
    }
    install.write_index(index);
    const std::wstring first = install.app() + L"many\\f0.txt";
    const std::wstring last = install.app() + L"many\\f" + std::to_wstring(kFiles - 1) + L".txt";

    int answered_while_copying = 0;
    const auto text = run_kestrow([&](HWND window) {
        ASSERT_TRUE(eventually([&] { return test_support::exists(first); }, 30s));
        for (int i = 0; i < 10 && !test_support::exists(last); ++i) {
            DWORD_PTR result = 0;
            if (::SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_NORMAL, 1000, &result) && !test_support::exists(last))
                ++answered_while_copying;
        }
    });
    EXPECT_EQ(text, kCompleted);
    EXPECT_GT(answered_while_copying, 0);
    EXPECT_EQ(read_file(last), "new many\\f" + std::to_string(kFiles - 1) + ".txt");
}

bool is_hidden_aside(const std::wstring& name, const std::wstring& folder) {
    return name.starts_with(L"Kestrow.exe.~") && name.ends_with(L"-aside.old") &&
           (::GetFileAttributesW((folder + name).c_str()) & FILE_ATTRIBUTE_HIDDEN);
}

// Kestrow.exe in the index: the running file is renamed aside, the new build takes its place,
// and the next start of Kestrow removes what was left beside it (and old swap backups).
TEST_F(KestrowRun, ReplacesItsOwnRunningFileAndTheNextStartRemovesTheLeftover) {
    const std::string new_build = read_file(install.app() + L"Kestrow.exe") + "\nstaged build 2";
    write_file(install.staged(L"Kestrow.exe"), new_build);
    install.write_index("Kestrow.exe\t9\r\nsub\\Notes.txt\t2\r\n");

    expect_completed(run_kestrow());
    EXPECT_TRUE(read_file(install.app() + L"Kestrow.exe") == new_build);
    EXPECT_EQ(read_file(install.app() + L"sub\\Notes.txt"), "new notes");
    const auto names = updater_tests::file_names(install.app());
    EXPECT_EQ(std::count_if(names.begin(), names.end(),
                            [&](const std::wstring& name) { return is_hidden_aside(name, install.app()); }),
              1);
    EXPECT_EQ(record()[7], "line | 1 | Kestrow.exe | replaced | 1");

    // The next start (the new build, with no index now) removes the leftovers of replaces only.
    ::DeleteFileW(install.staged(L"NowUpdateFile.Txt").c_str());
    write_file(install.app() + L"sub\\Notes.txt.~999-0.old", "backup of an earlier swap");
    write_file(install.app() + L"keep.old", "not a leftover");
    EXPECT_EQ(run_kestrow(), kNoIndex);
    EXPECT_EQ(kestrow->wait_for_exit(10s), std::optional<DWORD>(0));
    std::vector<std::wstring> left;
    for (const auto& name : updater_tests::file_names(install.app()))
        if (name.ends_with(L".old")) left.push_back(name);
    EXPECT_EQ(left, std::vector<std::wstring>{L"keep.old"});
}

// Kestrow.exe is swapped like every other target (its running file renamed aside); when a
// later line then fails, the old Kestrow.exe gets its name back and nothing is left beside it.
TEST_F(KestrowRun, AFailureAfterItsOwnFileWasSwappedPutsTheOldKestrowBack) {
    const std::string old_build = read_file(install.app() + L"Kestrow.exe");
    write_file(install.staged(L"Kestrow.exe"), old_build + "\nstaged build 2");
    install.write_index("Kestrow.exe\t9\r\nsub\\Notes.txt\t2\r\nBystander.lock\t3\r\n");
    const auto names_before = updater_tests::file_names(install.scratch());

    EXPECT_EQ(run_kestrow(), kCopyFailed);
    EXPECT_EQ(kestrow->wait_for_exit(10s), std::optional<DWORD>(0));
    EXPECT_TRUE(read_file(install.app() + L"Kestrow.exe") == old_build);
    EXPECT_EQ(read_file(install.app() + L"sub\\Notes.txt"), "old notes, longer than the new ones");
    EXPECT_EQ(updater_tests::file_names(install.scratch()), names_before);
    const auto lines = record();
    EXPECT_EQ(lines[7], "line | 1 | Kestrow.exe | replaced | 1");
    EXPECT_EQ(lines[lines.size() - 2], "undo | done | 2 files put back");
}

// A Kestrow ended (as by Task Manager) at one moment after another of an update of 300 files:
// while it prepares them, once its journal is written, after its first swap, midway, at its last
// swap and once all are in. Each moment is seen in the files it writes before the kill. No target
// is ever missing or torn, and the logon entry is there whenever the journal is. Each
// next Kestrow sets the folder right first (its record says how), then updates afresh; the last
// one runs to its end, leaving the new version only, nothing beside it and no logon entry.
TEST_F(KestrowRun, EndedAtManyMomentsNeverLeavesAFileMissingAndTheNextOneSetsItRight) {
    constexpr int kFiles = 300;
    updater_tests::stage_numbered_files(install.app(), kFiles);
    const auto names_before = updater_tests::file_names(install.scratch());
    const std::wstring journal = install.app() + L"KestrowUpdate.journal";
    using updater_tests::journal_progress;
    struct Moment {
        const char* name;
        std::function<bool(DWORD pid)> reached;
    };
    const Moment moments[] = {
        {"ten files prepared",
         [&](DWORD pid) {
             return test_support::exists(install.app() + L"many\\f9.txt.~" + std::to_wstring(pid) + L"-10.new");
         }},
        {"journal written", [&](DWORD pid) { return journal_progress(install.app(), pid).written; }},
        {"first swap", [&](DWORD pid) { return journal_progress(install.app(), pid).swapped >= 1; }},
        {"midway", [&](DWORD pid) { return journal_progress(install.app(), pid).swapped >= kFiles / 2; }},
        {"last swap", [&](DWORD pid) { return journal_progress(install.app(), pid).swapped >= kFiles - 1; }},
        {"all in", [&](DWORD pid) { return journal_progress(install.app(), pid).whole; }},
    };
    const std::vector<std::wstring> entry{L"\"" + kestrow_path() + L"\" /logon-recovery"};
    int journals_left = 0;
    for (const auto& moment : moments) {
        SCOPED_TRACE(moment.name);
        kestrow = start_kestrow();
        ASSERT_TRUE(eventually([&] { return moment.reached(kestrow->id()); }, 60s)) << "the moment came";
        ASSERT_TRUE(::TerminateProcess(kestrow->handle(), 9));
        ASSERT_EQ(kestrow->wait_for_exit(10s), std::optional<DWORD>(9));
        const auto files = updater_tests::numbered_files(install.app(), kFiles);
        EXPECT_EQ(files.broken, std::vector<std::string>{});
        std::printf("ended at \"%s\": %d of %d files new\n", moment.name, files.new_files, kFiles);
        const bool journal_left = test_support::exists(journal);
        journals_left += journal_left;
        if (journal_left) {
            EXPECT_EQ(updater_tests::logon_entries_starting(kestrow_path()), entry);
        }
    }

    EXPECT_EQ(run_kestrow(), kCompleted);
    EXPECT_EQ(kestrow->wait_for_exit(10s), std::optional<DWORD>(0));
    EXPECT_EQ(updater_tests::numbered_files(install.app(), kFiles).new_files, kFiles);
    EXPECT_EQ(updater_tests::file_names(install.scratch()), names_before);
    EXPECT_EQ(updater_tests::logon_entries_starting(kestrow_path()), std::vector<std::wstring>{});
    const auto lines = record();
    std::vector<std::string> recoveries;
    for (const auto& line : lines)
        if (line.starts_with("recovery | ")) recoveries.push_back(line);
    EXPECT_EQ(recoveries.size(), static_cast<std::size_t>(journals_left)) << testing::PrintToString(recoveries);
    for (const auto& line : recoveries)
        EXPECT_TRUE(line.starts_with("recovery | undone | ") ||
                    line == "recovery | finished | 300 of 300 files swapped")
            << line;
    EXPECT_EQ(lines.back(), "end | completed | main program started");
}

// Started under one spelling of the program folder and ended during its commit; the next
// Kestrow, started under another, follows the journal, sets the folder right and updates. (Wine
// hands a program started by a short name its long one; a drive letter reaches it as given.)
struct Spellings {
    const char* name;
    bool by_drive;  // first by a mapped drive, then by the folder; else first long, then short
};

void PrintTo(const Spellings& c, std::ostream* out) { *out << c.name; }

class KestrowSpelled : public KestrowRun, public testing::WithParamInterface<Spellings> {};

TEST_P(KestrowSpelled, RecoversUnderAnotherSpellingOfTheFolder) {
    constexpr int kFiles = 300;
    updater_tests::stage_numbered_files(install.app(), kFiles);
    const updater_tests::MappedDrive drive(L'k', install.scratch());
    const std::wstring drive_app = drive.root() + L"app\\";
    const std::wstring first = GetParam().by_drive ? drive_app : install.app();
    const std::wstring second = GetParam().by_drive ? install.app() : updater_tests::short_path(install.app());
    ASSERT_NE(first, second);
    kestrow = start_kestrow(first + L"Kestrow.exe");
    ASSERT_TRUE(
        eventually([&] { return updater_tests::journal_progress(install.app(), kestrow->id()).swapped >= 1; }, 60s));
    ASSERT_TRUE(::TerminateProcess(kestrow->handle(), 9));
    ASSERT_EQ(kestrow->wait_for_exit(10s), std::optional<DWORD>(9));

    EXPECT_EQ(run_kestrow({}, {}, second + L"Kestrow.exe"), kCompleted);
    EXPECT_EQ(kestrow->wait_for_exit(10s), std::optional<DWORD>(0));
    EXPECT_EQ(updater_tests::numbered_files(install.app(), kFiles).new_files, kFiles);
    EXPECT_EQ(updater_tests::logon_entries_starting(first + L"Kestrow.exe"), std::vector<std::wstring>{});
    const auto lines = record();
    std::printf("%s\n%s\n", lines.front().c_str(), lines.back().c_str());
    if (GetParam().by_drive) {
        EXPECT_EQ(lines.front(), "start | " + test_support::utf8(drive_app) + " | 300 | 1") << "ended under the drive";
    }
    const auto recovery = std::find_if(lines.begin(), lines.end(),
                                       [](const std::string& line) { return line.starts_with("recovery | "); });
    ASSERT_NE(recovery, lines.end()) << testing::PrintToString(lines);
    EXPECT_TRUE(recovery->starts_with("recovery | undone | ")) << *recovery;
    EXPECT_EQ(lines.back(), "end | completed | main program started");
}

INSTANTIATE_TEST_SUITE_P(Folder, KestrowSpelled,
                         testing::Values(Spellings{"ShortNameAfterALongNameCrash", false},
                                         Spellings{"FolderAfterAMappedDriveCrash", true}),
                         [](const testing::TestParamInfo<Spellings>& param_info) {
                             return std::string(param_info.param.name);
                         });

// An update of another session (or another user) holds the global lock: a Kestrow started here
// cannot bring its window forward, so it says so in its record and ends touching nothing.
TEST_F(KestrowRun, WhileAnUpdateRunsInAnotherSessionEndsTouchingNothing) {
    install.write_index("sub\\Notes.txt\t1\r\n");
    const auto before = updater_tests::folder_contents(install.scratch());
    const win32::unique_handle other_session(::CreateMutexW(
        nullptr, TRUE, win32::wide(updater::update_lock_name(updater::program_folder_key(install.app()))).c_str()));
    ASSERT_TRUE(other_session);
    kestrow = start_kestrow();
    EXPECT_EQ(kestrow->wait_for_exit(20s), std::optional<DWORD>(0));
    EXPECT_TRUE(test_support::top_level_windows(kestrow->id()).empty());
    ::ReleaseMutex(other_session.get());
    for (const auto& name : kSuite) EXPECT_TRUE(install.running(name).running()) << test_support::utf8(name);
    EXPECT_TRUE(updater_tests::folder_contents(install.scratch()) == before);
    EXPECT_EQ(record(), std::vector<std::string>{"start | " + test_support::utf8(install.app()) +
                                                 " | another update is running | in another session"});
}

// Everything under folder with its bytes, but the data files that the running stand-ins hold
// (named, not read).
std::map<std::wstring, std::string> contents_but_held(const std::wstring& folder) {
    std::map<std::wstring, std::string> contents;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        const std::wstring name = std::filesystem::relative(entry.path(), folder).wstring();
        const bool held = entry.path().extension() == L".lock" && !name.starts_with(L"app\\NetUpdate\\");
        contents[name] = held ? "<held>" : entry.is_regular_file() ? read_file(entry.path().wstring()) : "<folder>";
    }
    return contents;
}

void print_difference(const std::map<std::wstring, std::string>& before,
                      const std::map<std::wstring, std::string>& after) {
    for (const auto& [name, bytes] : after)
        if (!before.count(name) || before.at(name) != bytes) std::printf("changed or new: %ls\n", name.c_str());
    for (const auto& [name, bytes] : before)
        if (!after.count(name)) std::printf("gone: %ls\n", name.c_str());
}

// The last of three lines fails: the two files replaced before it get their old files back,
// the whole scratch folder is byte for byte what it was, and nothing is started.
struct FailingLine {
    const char* name;
    std::function<std::string(InstallFolder&)> line;  // also prepares the install
    std::vector<std::string> record;                  // from after the stopped programs, each line's start
};

void PrintTo(const FailingLine& c, std::ostream* out) { *out << c.name; }

class KestrowFailure : public KestrowRun, public testing::WithParamInterface<FailingLine> {};

TEST_P(KestrowFailure, ShowsTheFailureAndLeavesTheFolderExactlyAsBefore) {
    const std::string line3 = GetParam().line(install);
    install.write_index("Scrivane.exe\t2.0.1\r\nTolmere.lock\t3\r\n" + line3 + "\r\n");
    const auto before = contents_but_held(install.scratch());

    const auto text = run_kestrow();
    EXPECT_EQ(text, kCopyFailed);
    EXPECT_EQ(kestrow->wait_for_exit(10s), std::optional<DWORD>(0));
    install.running(L"Bystander.exe").kill();  // lets the test read the file it held

    EXPECT_EQ(read_file(install.app() + L"Bystander.lock"), "held by the unrelated program");
    EXPECT_EQ(read_file(install.app() + L"Tolmere.lock"), "old Tolmere data");
    const auto after = contents_but_held(install.scratch());
    EXPECT_TRUE(after == before);
    if (after != before) print_difference(before, after);
    EXPECT_TRUE(main_programs_running(0)) << "the suite was stopped and the main program not started";
    EXPECT_EQ(scrivane_starts().size(), 1u);

    // The record names line 3 with its outcome and reason, what was put back, and the failed end.
    const auto lines = record();
    ASSERT_EQ(lines.size(), 6 + GetParam().record.size());
    for (size_t at = 0; at < GetParam().record.size(); ++at)
        EXPECT_TRUE(lines[6 + at].starts_with(GetParam().record[at])) << lines[6 + at];
    const auto is_line_3 = [](const std::string& line) { return line.starts_with("line | 3 | "); };
    const auto failed = std::find_if(lines.begin(), lines.end(), is_line_3);
    const auto expected = std::find_if(GetParam().record.begin(), GetParam().record.end(), is_line_3);
    ASSERT_NE(failed, lines.end());
    EXPECT_GT(failed->size(), expected->size() + 10) << "a reason";
}

// Line 3's record, then the two files prepared before it removed and the failed end.
std::vector<std::string> failed_in_preparation(const std::string& line_3) {
    return {line_3, "prepare | failed | 2 of 2 prepared files removed", "end | failed | main program not started"};
}

INSTANTIATE_TEST_SUITE_P(
    Lines, KestrowFailure,
    testing::Values(FailingLine{"LineWithoutTab", [](InstallFolder&) { return std::string("sub\\Notes.txt"); },
                                failed_in_preparation("line | 3 |  | refused | 0 | ")},
                    FailingLine{"StepUp",
                                [](InstallFolder& install) {
                                    write_file(install.app() + L"outside.txt", "staged beside the staging folder");
                                    return std::string("..\\outside.txt\t2");
                                },
                                failed_in_preparation("line | 3 | ..\\outside.txt | refused | 0 | ")},
                    FailingLine{
                        "AbsolutePath",
                        [](InstallFolder& install) { return test_support::utf8(install.scratch()) + "outside.txt\t2"; },
                        failed_in_preparation("line | 3 | ")},
                    FailingLine{"MissingStagedCopy",
                                [](InstallFolder& install) {
                                    ::DeleteFileW(install.staged(L"sub\\Notes.txt").c_str());
                                    return std::string("sub\\Notes.txt\t2");
                                },
                                failed_in_preparation("line | 3 | sub\\Notes.txt | failed | 1 | ")},
                    // The staged copy is there, the target's folder is not: it is not made.
                    FailingLine{"TargetFolderMissing",
                                [](InstallFolder& install) {
                                    std::filesystem::create_directories(install.staged(L"nowhere"));
                                    write_file(install.staged(L"nowhere\\new.txt"),
                                               "staged into a folder not installed");
                                    return std::string("nowhere\\new.txt\t2");
                                },
                                failed_in_preparation("line | 3 | nowhere\\new.txt | failed | 1 | ")},
                    // Held for good: its swap is tried again for 10 s, then the two swapped before it are undone.
                    FailingLine{"TargetHeldOpenByARunningProgram",
                                [](InstallFolder&) { return std::string("Bystander.lock\t2"); },
                                {"prepare | done | 3", "line | 1 | Scrivane.exe | replaced | 1",
                                 "line | 2 | Tolmere.lock | replaced | 1", "line | 3 | Bystander.lock | failed | 13 | ",
                                 "undo | done | 2 files put back", "end | failed | main program not started"}}),
    [](const testing::TestParamInfo<FailingLine>& param_info) { return std::string(param_info.param.name); });

}  // namespace
