/*
 * Checks that work handed to an apartment's thread runs there in order, that an abandoned thread
 * takes no further work, and that a COM pointer is released only on the thread it belongs to. The
 * tests hand over lambdas that capture locals by reference, then wait on each piece's done event
 * before reading what it wrote. Where something must not happen, a message sent round through the
 * thread's own loop first proves that the thread had its chance.
 */
#include "win32/apartment_thread.h"

#include <gtest/gtest.h>
#include <objbase.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "win32/unique_handle.h"

namespace {

using here = win32::apartment_thread::here;

// With 0 milliseconds this only looks at the event and returns at once, which is how the tests ask
// whether a piece has run by now.
bool done(const win32::apartment_thread::work& piece, DWORD milliseconds) {
    return ::WaitForSingleObject(piece.done.get(), milliseconds) == WAIT_OBJECT_0;
}

// Manual reset and unsignalled at first: once set it stays set, so a wait that starts late still
// succeeds.
win32::unique_handle new_event() { return win32::unique_handle(::CreateEventW(nullptr, TRUE, FALSE, nullptr)); }

// A window of the apartment's thread that sets an event when a posted WM_APP reaches it: the
// thread has then come back to its message loop, past every piece of work queued before.
class MessageMark {
public:
    // Must run in work on the apartment's thread, because a window's messages go to the thread
    // that created it. A second registration of the class in one process fails, and the window
    // then uses the first.
    explicit MessageMark(HANDLE reached) {
        WNDCLASSW window_class{};
        window_class.lpfnWndProc = procedure;
        window_class.hInstance = ::GetModuleHandleW(nullptr);
        window_class.lpszClassName = L"ApartmentMessageMark";
        ::RegisterClassW(&window_class);
        window_ = ::CreateWindowW(L"ApartmentMessageMark", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                  window_class.hInstance, nullptr);
        ::SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(reached));
    }
    // From the test's thread: true once the apartment's thread handled the message.
    bool round_trip(HANDLE reached) const {
        ::ResetEvent(reached);
        // The event was reset just before, so an earlier signal cannot count. A missing window or
        // a failed post gives false without waiting.
        return window_ && ::PostMessageW(window_, WM_APP, 0, 0) &&
               ::WaitForSingleObject(reached, 10000) == WAIT_OBJECT_0;
    }

private:
    static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
        if (message == WM_APP) ::SetEvent(reinterpret_cast<HANDLE>(::GetWindowLongPtrW(window, GWLP_USERDATA)));
        return ::DefWindowProcW(window, message, wparam, lparam);
    }
    HWND window_ = nullptr;
};

// An object that notes the thread of its last release and whether it was released at all.
class ReleaseProbe : public IUnknown {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** object) override {
        if (id != IID_IUnknown) return *object = nullptr, E_NOINTERFACE;
        AddRef();
        return *object = this, S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ::InterlockedIncrement(&references); }
    // The thread is noted and the count lowered before the event is set, so a test that has waited
    // for the event reads both up to date. Nothing is deleted at zero, as the probe is a local of
    // the test.
    ULONG STDMETHODCALLTYPE Release() override {
        released_on = ::GetCurrentThreadId();
        const ULONG left = ::InterlockedDecrement(&references);
        ::SetEvent(released.get());
        return left;
    }

    volatile LONG references = 1;  // the test's own
    volatile DWORD released_on = 0;
    win32::unique_handle released = new_event();
};

TEST(ApartmentThread, RunsTheWorkInOrderOnAThreadInASingleThreadedApartmentOfItsOwn) {
    win32::apartment_thread thread;
    std::vector<std::string> ran;
    DWORD thread_id = 0;
    HRESULT apartment = E_FAIL;
    const auto first = thread.hand_over([&](const here&) {
        thread_id = ::GetCurrentThreadId();
        // S_FALSE: already in a single-threaded apartment.
        apartment = ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        // S_FALSE counts as success too, and each successful CoInitializeEx needs its own
        // CoUninitialize.
        if (SUCCEEDED(apartment)) ::CoUninitialize();
        ran.push_back("first");
    });
    const auto second = thread.hand_over([&](const here&) { ran.push_back("second"); });
    ASSERT_TRUE(done(*second, 10000));
    // No waiting here: when the second piece is done, the first must be done already.
    ASSERT_TRUE(done(*first, 0));
    EXPECT_EQ(ran, (std::vector<std::string>{"first", "second"}));
    EXPECT_EQ(thread_id, thread.thread_id());
    EXPECT_NE(thread_id, ::GetCurrentThreadId());
    EXPECT_EQ(apartment, S_FALSE);
}

// Work queued before the owner walked away, and work handed over after, never runs: whether the
// thread was abandoned is asked as the next piece is taken.
TEST(ApartmentThread, AnAbandonedThreadRunsNothingMoreEvenWhenItsWorkReturns) {
    // These locals stand outside the inner block because the stuck work still uses them by
    // reference after the thread object is gone.
    const win32::unique_handle started = new_event(), release = new_event(), reached = new_event();
    volatile LONG later_ran = 0;
    std::unique_ptr<MessageMark> mark;
    std::shared_ptr<win32::apartment_thread::work> stuck, queued, later;
    {
        win32::apartment_thread thread;
        stuck = thread.hand_over([&](const here&) {
            mark = std::make_unique<MessageMark>(reached.get());
            ::SetEvent(started.get());
            ::WaitForSingleObject(release.get(), 10000);
        });
        // Makes sure the thread is inside the stuck work, with the mark already created, before
        // more is queued and the thread is abandoned.
        ASSERT_TRUE(::WaitForSingleObject(started.get(), 10000) == WAIT_OBJECT_0) << "the stuck work began";
        queued = thread.hand_over([&](const here&) { ::InterlockedExchange(&later_ran, 1); });
        thread.abandon();
        EXPECT_TRUE(thread.abandoned());
        later = thread.hand_over([&](const here&) { ::InterlockedExchange(&later_ran, 1); });
    }  // the owner walks away
    ::SetEvent(release.get());
    ASSERT_TRUE(done(*stuck, 10000)) << "the stuck work returned";
    // Without this round trip the checks below could pass merely because the thread had not yet
    // reached the queued work.
    ASSERT_TRUE(mark->round_trip(reached.get())) << "the thread went back to its messages";
    EXPECT_FALSE(done(*queued, 0));
    EXPECT_FALSE(done(*later, 0));
    EXPECT_EQ(later_ran, 0);
}

TEST(ApartmentPointer, IsReleasedOnItsApartmentsThreadWhicheverThreadLetsGoOfIt) {
    ReleaseProbe probe;
    win32::apartment_ptr<IUnknown> held;
    auto owner = std::make_unique<win32::apartment_thread>();
    const DWORD apartment_thread_id = owner->thread_id();
    const auto adopt = owner->hand_over([&](const here& in_apartment) {
        held = win32::apartment_ptr<IUnknown>(in_apartment, win32::com_ptr<IUnknown>::borrow(&probe));
    });
    ASSERT_TRUE(done(*adopt, 10000));
    // One reference is the test's own, the other belongs to held.
    ASSERT_EQ(probe.references, 2);
    owner.reset();  // the thread stays until its last object is let go of

    win32::apartment_thread other;
    const auto elsewhere = other.hand_over([&](const here& in_apartment) {
        EXPECT_THROW(held.get(in_apartment), std::logic_error) << "used in another apartment's work";
    });
    ASSERT_TRUE(done(*elsewhere, 10000));

    // Let go of on the test's thread, so the release has to travel to the apartment's thread;
    // hence the wait before the probe is read.
    held.reset();
    ASSERT_EQ(::WaitForSingleObject(probe.released.get(), 10000), WAIT_OBJECT_0);
    EXPECT_EQ(probe.released_on, apartment_thread_id);
    EXPECT_EQ(probe.references, 1);
}

TEST(ApartmentPointer, OfAnAbandonedApartmentIsDroppedWithoutARelease) {
    ReleaseProbe probe;
    const win32::unique_handle reached = new_event();
    std::unique_ptr<MessageMark> mark;
    win32::apartment_ptr<IUnknown> held;
    win32::apartment_thread thread;
    const auto adopt = thread.hand_over([&](const here& in_apartment) {
        held = win32::apartment_ptr<IUnknown>(in_apartment, win32::com_ptr<IUnknown>::borrow(&probe));
        mark = std::make_unique<MessageMark>(reached.get());
    });
    ASSERT_TRUE(done(*adopt, 10000));
    thread.abandon();

    held.reset();
    // Gives a release that was queued by mistake the time to run before the count is checked: it
    // must still be 2, the test's own and the one held had.
    ASSERT_TRUE(mark->round_trip(reached.get())) << "the thread went back to its messages";
    EXPECT_EQ(probe.references, 2) << "never released";
    EXPECT_EQ(::WaitForSingleObject(probe.released.get(), 0), WAIT_TIMEOUT);
}

}  // namespace
