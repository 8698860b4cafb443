// The update lock of a program folder, held and refused by real mutexes.
#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "install_folder.h"
#include "updater/lock/core/update_lock_name.h"
#include "updater/lock/program_folder_key.h"
#include "updater/lock/update_lock.h"
#include "win32/unique_handle.h"
#include "win32/wide.h"

namespace {

using test_support::ScratchFolder;
using updater_tests::short_path;

// The update lock of a program folder, held on a thread of its own until it is let go.
class LockOnAnotherThread {
public:
    explicit LockOnAnotherThread(const std::wstring& folder)
        : ready_(::CreateEventW(nullptr, TRUE, FALSE, nullptr)), done_(::CreateEventW(nullptr, TRUE, FALSE, nullptr)) {
        thread_ = std::thread([this, folder] {
            const updater::UpdateLock lock(folder);
            state_ = lock.state();
            ::SetEvent(ready_.get());
            ::WaitForSingleObject(done_.get(), INFINITE);
        });
        ::WaitForSingleObject(ready_.get(), INFINITE);
    }
    LockOnAnotherThread(const LockOnAnotherThread&) = delete;
    LockOnAnotherThread& operator=(const LockOnAnotherThread&) = delete;
    ~LockOnAnotherThread() {
        ::SetEvent(done_.get());
        thread_.join();
    }
    updater::UpdateLockState state() const { return state_; }

private:
    win32::unique_handle ready_, done_;
    updater::UpdateLockState state_ = updater::UpdateLockState::Unavailable;
    std::thread thread_;
};

std::wstring lower_case(std::wstring text) {
    for (auto& c : text) c = static_cast<wchar_t>(::towlower(c));
    return text;
}

TEST(UpdateLock, OneHolderPerProgramFolderHoweverTheFolderIsWritten) {
    ScratchFolder scratch;
    const std::wstring app = scratch.file(L"Program Folder\\");
    std::filesystem::create_directories(app + L"sub");
    std::filesystem::create_directories(scratch.file(L"App2"));
    const updater_tests::MappedDrive drive(L'm', app);
    using State = updater::UpdateLockState;
    {
        const LockOnAnotherThread holder(app);
        ASSERT_EQ(holder.state(), State::Held);
        for (const auto& spelling : {app, lower_case(app), app.substr(0, app.size() - 1), app + L"sub\\..\\",
                                     std::filesystem::path(app).generic_wstring(), short_path(app), drive.root()}) {
            const updater::UpdateLock lock(spelling);
            EXPECT_EQ(lock.state(), State::HeldInThisSession) << test_support::utf8(spelling);
        }
        // Another installation is not blocked.
        EXPECT_EQ(updater::UpdateLock(scratch.file(L"App2\\")).state(), State::Held);
    }
    // Let go when its holder is done with it.
    EXPECT_EQ(updater::UpdateLock(app).state(), State::Held);
}

std::wstring global_lock_name(const std::wstring& folder) {
    return win32::wide(updater::update_lock_name(updater::program_folder_key(folder)));
}

// A holder that ended without letting go (crashed, terminated): the next one takes it over.
TEST(UpdateLock, AHolderThatEndedWithoutLettingGoIsTakenOver) {
    ScratchFolder scratch;
    const std::wstring app = scratch.file(L"App\\");
    std::filesystem::create_directories(app);
    // This process keeps the object alive, as a second updater looking at it would.
    win32::unique_handle kept;
    std::thread([&] {
        kept.reset(::CreateMutexW(nullptr, FALSE, global_lock_name(app).c_str()));
        ::WaitForSingleObject(kept.get(), 0);
    }).join();
    ASSERT_TRUE(kept);
    const updater::UpdateLock lock(app);
    EXPECT_EQ(lock.state(), updater::UpdateLockState::TakenOver);
    std::thread([&] {
        EXPECT_EQ(updater::UpdateLock(app).state(), updater::UpdateLockState::HeldInThisSession);
    }).join();
}

// An updater of another session holds the global lock but not this session's: this one learns
// that it cannot reach that updater's window.
TEST(UpdateLock, AHolderOfTheGlobalLockAloneIsInAnotherSession) {
    ScratchFolder scratch;
    const std::wstring app = scratch.file(L"App\\");
    std::filesystem::create_directories(app);
    const win32::unique_handle other_session(::CreateMutexW(nullptr, TRUE, global_lock_name(app).c_str()));
    ASSERT_TRUE(other_session);
    std::thread([&] {
        EXPECT_EQ(updater::UpdateLock(app).state(), updater::UpdateLockState::HeldInAnotherSession);
    }).join();
    ::ReleaseMutex(other_session.get());
}

}  // namespace
