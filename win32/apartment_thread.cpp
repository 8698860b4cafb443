#include "apartment_thread.h"

#include <objbase.h>

#include <atomic>
#include <deque>
#include <mutex>

#include "com_error.h"
#include "com_message_filter.h"
#include "message_loops.h"
#include "win32_error.h"

namespace win32 {

struct apartment_thread::shared {
    std::mutex lock;
    // Guarded by lock.
    std::deque<std::shared_ptr<work>> queue;
    bool ending = false;
    bool abandoned = false;
    // The objects of the apartment not let go of yet: the thread outlives them. Counted in on the
    // thread; counted out by every way of letting go, on whichever thread.
    std::atomic<long> objects = 0;

    unique_handle wake{::CreateEventW(nullptr, FALSE, FALSE, nullptr)};
    unique_handle ready{::CreateEventW(nullptr, TRUE, FALSE, nullptr)};
    HRESULT started = E_FAIL;
    DWORD thread_id = 0;
};

// Runs what is queued; false once the thread is to end. An abandoned thread runs nothing more
// and never ends: it keeps handling its messages, as a thread of an apartment must. Whether it
// was abandoned is asked under the lock that the next piece is taken under, so no piece starts
// once the owner has walked away.
bool apartment_thread::run_queued(const std::shared_ptr<shared>& state) {
    const here in_apartment(state);
    for (;;) {
        std::shared_ptr<work> next;
        {
            const std::lock_guard guard(state->lock);
            if (state->abandoned) return true;
            if (state->queue.empty()) return !state->ending || state->objects > 0;
            next = std::move(state->queue.front());
            state->queue.pop_front();
        }
        try {
            next->run(in_apartment);
        } catch (...) {
            // Work hands its own failures to its caller (the Office calls keep them in their
            // outcome); one that escapes has no caller left to hear of it.
        }
        next->run = nullptr;                           // what the work holds goes in this apartment
        if (next->done) ::SetEvent(next->done.get());  // a release handed over has none
    }
}

DWORD WINAPI apartment_thread::thread_main(void* parameter) {
    const std::unique_ptr<std::shared_ptr<shared>> owned(static_cast<std::shared_ptr<shared>*>(parameter));
    shared& state = **owned;
    state.started = ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    if (FAILED(state.started)) {
        ::SetEvent(state.ready.get());
        return 1;
    }
    {
        std::unique_ptr<message_filter_registration> filter;
        try {
            filter = std::make_unique<message_filter_registration>();
        } catch (...) {
            // Busy servers are still retried by the dispatch helper.
        }
        MSG message;
        ::PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE);  // the thread's queue
        ::SetEvent(state.ready.get());
        HANDLE wake = state.wake.get();
        while (run_queued(*owned)) {
            ::MsgWaitForMultipleObjectsEx(1, &wake, INFINITE, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
            process_pending_messages();
        }
    }
    ::CoUninitialize();
    return 0;
}

apartment_thread::apartment_thread() : shared_(std::make_shared<shared>()) {
    if (!shared_->wake || !shared_->ready) throw_last_error(L"creating the events of an apartment thread");
    auto* parameter = new std::shared_ptr<shared>(shared_);
    DWORD id = 0;
    const unique_handle thread(::CreateThread(nullptr, 0, thread_main, parameter, 0, &id));
    if (!thread) {
        const DWORD error = ::GetLastError();
        delete parameter;
        throw win32_error(L"starting an apartment thread", error);
    }
    shared_->thread_id = id;
    ::WaitForSingleObject(shared_->ready.get(), INFINITE);
    check_hresult(shared_->started, L"initialising COM on an apartment thread");
}

apartment_thread::~apartment_thread() {
    {
        const std::lock_guard guard(shared_->lock);
        shared_->ending = true;
    }
    ::SetEvent(shared_->wake.get());
}

std::shared_ptr<apartment_thread::work> apartment_thread::hand_over(std::function<void(const here&)> run) {
    auto piece = std::make_shared<work>();
    piece->done.reset(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
    if (!piece->done) throw_last_error(L"creating the event of an apartment thread's work");
    piece->run = std::move(run);
    {
        const std::lock_guard guard(shared_->lock);
        if (shared_->abandoned) return piece;  // never runs
        shared_->queue.push_back(piece);
    }
    ::SetEvent(shared_->wake.get());
    return piece;
}

void apartment_thread::abandon() noexcept {
    const std::lock_guard guard(shared_->lock);
    shared_->abandoned = true;
}

bool apartment_thread::abandoned() const noexcept {
    const std::lock_guard guard(shared_->lock);
    return shared_->abandoned;
}

DWORD apartment_thread::thread_id() const noexcept { return shared_->thread_id; }

void apartment_thread::adopted(const here& here) noexcept { ++here.apartment()->objects; }

void apartment_thread::let_go(const std::shared_ptr<shared>& apartment, IUnknown* object) noexcept {
    shared& state = *apartment;
    // Counted out however the object goes, so that the thread of an apartment ends once its last
    // object went: released here, handed over, or dropped for good.
    const auto counted_out = [&state] {
        --state.objects;
        ::SetEvent(state.wake.get());  // an ending thread looks again
    };
    {
        const std::lock_guard guard(state.lock);
        if (state.abandoned) {
            counted_out();  // never touched again: dropped for good
            return;
        }
    }
    if (::GetCurrentThreadId() == state.thread_id) {
        object->Release();
        counted_out();
        return;
    }
    try {
        auto piece = std::make_shared<work>();
        piece->run = [apartment, object](const here&) { let_go(apartment, object); };
        {
            const std::lock_guard guard(state.lock);
            if (state.abandoned) {
                counted_out();
                return;
            }
            state.queue.push_back(std::move(piece));
        }
        ::SetEvent(state.wake.get());
    } catch (const std::bad_alloc&) {
        // No memory to hand the release over: the object is dropped for good instead, as that of
        // an abandoned apartment is.
        counted_out();
    }
}

}  // namespace win32
