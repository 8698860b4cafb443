#include "win32/apartment_thread.h"

#include <gtest/gtest.h>
#include <objbase.h>

#include <string>
#include <vector>

#include "win32/unique_handle.h"

namespace {

bool done(const win32::apartment_thread::work& piece, DWORD milliseconds) {
    return ::WaitForSingleObject(piece.done.get(), milliseconds) == WAIT_OBJECT_0;
}

TEST(ApartmentThread, RunsTheWorkInOrderOnAThreadInASingleThreadedApartmentOfItsOwn) {
    win32::apartment_thread thread;
    std::vector<std::string> ran;
    DWORD thread_id = 0;
    HRESULT apartment = E_FAIL;
    const auto first = thread.hand_over([&] {
        thread_id = ::GetCurrentThreadId();
        // S_FALSE: already in a single-threaded apartment.
        apartment = ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        if (SUCCEEDED(apartment)) ::CoUninitialize();
        ran.push_back("first");
    });
    const auto second = thread.hand_over([&] { ran.push_back("second"); });
    ASSERT_TRUE(done(*second, 10000));
    ASSERT_TRUE(done(*first, 0));
    EXPECT_EQ(ran, (std::vector<std::string>{"first", "second"}));
    EXPECT_EQ(thread_id, thread.thread_id());
    EXPECT_NE(thread_id, ::GetCurrentThreadId());
    EXPECT_EQ(apartment, S_FALSE);
}

TEST(ApartmentThread, AnAbandonedThreadRunsNothingMoreEvenWhenItsWorkReturns) {
    const win32::unique_handle started(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
    const win32::unique_handle release(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
    volatile LONG later_ran = 0;
    std::shared_ptr<win32::apartment_thread::work> stuck, later;
    {
        win32::apartment_thread thread;
        stuck = thread.hand_over([&] {
            ::SetEvent(started.get());
            ::WaitForSingleObject(release.get(), 10000);
        });
        ASSERT_TRUE(::WaitForSingleObject(started.get(), 10000) == WAIT_OBJECT_0) << "the stuck work began";
        thread.abandon();
        EXPECT_TRUE(thread.abandoned());
        later = thread.hand_over([&] { ::InterlockedExchange(&later_ran, 1); });
    }  // the owner walks away
    ::SetEvent(release.get());
    ASSERT_TRUE(done(*stuck, 10000)) << "the stuck work returned";
    EXPECT_FALSE(done(*later, 500));
    EXPECT_EQ(later_ran, 0);
}

}  // namespace
