#include "apartment_thread.h"

#include <objbase.h>

#include <deque>
#include <mutex>

#include "com_error.h"
#include "com_message_filter.h"
#include "message_pump.h"
#include "win32_error.h"

namespace win32 {

struct apartment_thread::shared {
    std::mutex lock;
    std::deque<std::shared_ptr<work>> queue;
    bool ending = false;
    volatile LONG abandoned = 0;
    unique_handle wake{::CreateEventW(nullptr, FALSE, FALSE, nullptr)};
    unique_handle ready{::CreateEventW(nullptr, TRUE, FALSE, nullptr)};
    HRESULT started = E_FAIL;
    DWORD thread_id = 0;
};

namespace {

using shared_state = apartment_thread::shared;

// Runs what is queued; false once the thread is to end. An abandoned thread runs nothing more
// and never ends: it keeps handling its messages, as a thread of an apartment must.
bool run_queued(shared_state& state) {
    for (;;) {
        if (state.abandoned) return true;
        std::shared_ptr<apartment_thread::work> next;
        {
            const std::lock_guard guard(state.lock);
            if (state.queue.empty()) return !state.ending;
            next = std::move(state.queue.front());
            state.queue.pop_front();
        }
        try {
            next->run();
        } catch (...) {
            // The caller's work keeps its own failure for the caller; an escape has nobody to tell.
        }
        next->run = nullptr;  // what the work holds goes in this apartment
        ::SetEvent(next->done.get());
    }
}

DWORD WINAPI thread_main(void* parameter) {
    const std::unique_ptr<std::shared_ptr<shared_state>> owned(static_cast<std::shared_ptr<shared_state>*>(parameter));
    shared_state& state = **owned;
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
        while (run_queued(state)) {
            ::MsgWaitForMultipleObjectsEx(1, &wake, INFINITE, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
            process_pending_messages();
        }
    }
    ::CoUninitialize();
    return 0;
}

}  // namespace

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
    if (abandoned()) return;
    {
        const std::lock_guard guard(shared_->lock);
        shared_->ending = true;
    }
    ::SetEvent(shared_->wake.get());
}

std::shared_ptr<apartment_thread::work> apartment_thread::hand_over(std::function<void()> run) {
    auto piece = std::make_shared<work>();
    piece->done.reset(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
    if (!piece->done) throw_last_error(L"creating the event of an apartment thread's work");
    piece->run = std::move(run);
    if (abandoned()) return piece;  // never runs
    {
        const std::lock_guard guard(shared_->lock);
        shared_->queue.push_back(piece);
    }
    ::SetEvent(shared_->wake.get());
    return piece;
}

void apartment_thread::abandon() noexcept { ::InterlockedExchange(&shared_->abandoned, 1); }

bool apartment_thread::abandoned() const noexcept { return shared_->abandoned != 0; }

DWORD apartment_thread::thread_id() const noexcept { return shared_->thread_id; }

}  // namespace win32
