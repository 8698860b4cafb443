// Kestrow.exe applying a staged update in a test install folder, with running stand-ins of the
// suite's programs. These tests stop processes by name: they run in a Wine prefix of their own.
#include <gtest/gtest.h>

#include <functional>

#include "install_folder.h"

namespace {

using namespace std::chrono_literals;
using test_support::ChildProcess;
using test_support::read_file;
using test_support::write_file;
using updater_tests::InstallFolder;
using updater_tests::eventually;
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

    // Starts Kestrow and returns the first message box's text once it shows; before it is
    // answered, at_message runs.
    std::wstring run_kestrow(const std::function<void(HWND window)>& during_run = {},
                             const std::function<void(HWND window)>& at_message = {}) {
        kestrow = std::make_unique<ChildProcess>(install.app() + L"Kestrow.exe");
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

    EXPECT_EQ(text, kCompleted);
    EXPECT_TRUE(window_kept);
    EXPECT_EQ(suite_running, std::vector<bool>(kSuite.size(), false));
    EXPECT_EQ(bystander_running, std::vector<bool>{true});
    // The locked files could only be replaced once their holders had exited.
    for (const auto* path : {L"xGravelin.lock", L"Gravelin.lock", L"Scrivane.exe", L"sub\\Notes.txt"})
        EXPECT_TRUE(read_file(install.app() + path) == read_file(install.staged(path))) << test_support::utf8(path);
    EXPECT_EQ(read_file(install.app() + L"Tolmere.lock"), "old Tolmere data");

    EXPECT_EQ(kestrow->wait_for_exit(10s), std::optional<DWORD>(0));
    EXPECT_TRUE(eventually([&] { return scrivane_starts().size() == 2; })) << scrivane_starts().size();
    EXPECT_TRUE(updater_tests::folder_contents(install.app() + L"NetUpdate\\") == staging_before);
    EXPECT_EQ(updater_tests::file_names(install.scratch()), names_before);
}

TEST_F(KestrowRun, EmptyIndexStopsNothingReportsCompletionAndStartsTheMainProgram) {
    install.write_index("");
    const auto text = run_kestrow();
    EXPECT_EQ(text, kCompleted);
    for (const auto& name : kSuite) EXPECT_TRUE(install.running(name).running()) << test_support::utf8(name);
    EXPECT_EQ(kestrow->wait_for_exit(10s), std::optional<DWORD>(0));
    EXPECT_TRUE(eventually([&] { return scrivane_starts().size() == 2; })) << scrivane_starts().size();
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
    EXPECT_GE(::GetTickCount() - started, 1500u);  // Timer1 runs the update 2000 ms after showing
    EXPECT_EQ(kestrow->wait_for_exit(10s), std::optional<DWORD>(0));
    ::Sleep(500);
    for (const auto& name : kSuite) EXPECT_TRUE(install.running(name).running()) << test_support::utf8(name);
    EXPECT_EQ(scrivane_starts().size(), 1u);
    EXPECT_TRUE(updater_tests::folder_contents(install.scratch()) == names_before);
}

// Line 2 fails; line 1 is replaced, line 2's target and line 3 stay as they were, nothing is
// left beside them or outside the program folder, and nothing is started.
struct FailingLine {
    const char* name;
    std::function<std::string(InstallFolder&)> line;  // also prepares the install
    std::wstring target;                               // line 2's target, relative to the program folder
};

void PrintTo(const FailingLine& c, std::ostream* out) { *out << c.name; }

class KestrowFailure : public KestrowRun, public testing::WithParamInterface<FailingLine> {};

TEST_P(KestrowFailure, ShowsTheFailureAndLeavesTheFailingTargetIntact) {
    const std::string line2 = GetParam().line(install);
    install.write_index("Scrivane.exe\t2.0.1\r\n" + line2 + "\r\nTolmere.lock\t3\r\n");
    const std::wstring target = install.app() + GetParam().target;
    const auto scratch_before = updater_tests::file_names(install.scratch());

    const auto text = run_kestrow();
    EXPECT_EQ(text, kCopyFailed);
    EXPECT_EQ(kestrow->wait_for_exit(10s), std::optional<DWORD>(0));
    install.running(L"Bystander.exe").kill();  // lets the test read the file it held

    EXPECT_TRUE(read_file(install.app() + L"Scrivane.exe") == read_file(install.staged(L"Scrivane.exe")));
    if (GetParam().target.empty()) {
        EXPECT_FALSE(test_support::exists(install.scratch() + L"outside.txt"));
    } else {
        const std::string expected = GetParam().target == L"Bystander.lock" ? "held by the unrelated program"
                                                                             : "old notes, longer than the new ones";
        EXPECT_EQ(read_file(target), expected);
    }
    EXPECT_EQ(read_file(install.app() + L"Tolmere.lock"), "old Tolmere data");
    EXPECT_EQ(updater_tests::file_names(install.scratch()), scratch_before);
    ::Sleep(500);
    EXPECT_EQ(scrivane_starts().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, KestrowFailure,
    testing::Values(
        FailingLine{"LineWithoutTab", [](InstallFolder&) { return std::string("sub\\Notes.txt"); }, L"sub\\Notes.txt"},
        FailingLine{"StepUp",
                    [](InstallFolder& install) {
                        write_file(install.app() + L"outside.txt", "staged beside the staging folder");
                        return std::string("..\\outside.txt\t2");
                    },
                    L""},
        FailingLine{"AbsolutePath",
                    [](InstallFolder& install) {
                        return test_support::utf8(install.scratch()) + "outside.txt\t2";
                    },
                    L""},
        FailingLine{"MissingStagedCopy",
                    [](InstallFolder& install) {
                        ::DeleteFileW(install.staged(L"sub\\Notes.txt").c_str());
                        return std::string("sub\\Notes.txt\t2");
                    },
                    L"sub\\Notes.txt"},
        FailingLine{"TargetHeldOpenByARunningProgram", [](InstallFolder&) { return std::string("Bystander.lock\t2"); },
                    L"Bystander.lock"}),
    [](const testing::TestParamInfo<FailingLine>& param_info) { return std::string(param_info.param.name); });

}  // namespace
