#pragma once
// A thread in a single-threaded COM apartment of its own (with the program's message filter) that
// runs the work handed to it, one piece after another. The objects it creates belong to it: they
// are called and let go of there only.
//
// The thread that hands work over waits for it as it likes, and may walk away from a piece that
// never returns: the apartment thread is then abandoned. It is told nothing more and keeps
// waiting in that call for as long as it lasts; if the call returns, the thread only handles its
// messages until the program ends. The objects of its apartment are never touched again, and work
// handed to it afterwards never runs.
#include <windows.h>

#include <functional>
#include <memory>

#include "unique_handle.h"

namespace win32 {

class apartment_thread {
public:
    // Starts the thread and waits until its apartment is ready; raises win32_error when it cannot.
    apartment_thread();
    apartment_thread(const apartment_thread&) = delete;
    apartment_thread& operator=(const apartment_thread&) = delete;
    // Tells the thread to end once the work handed to it has run; does not wait for it.
    ~apartment_thread();

    // A piece of work handed over: done is set once it has run.
    struct work {
        std::function<void()> run;
        unique_handle done;
    };
    std::shared_ptr<work> hand_over(std::function<void()> run);

    void abandon() noexcept;
    bool abandoned() const noexcept;
    DWORD thread_id() const noexcept;

    struct shared;

private:
    std::shared_ptr<shared> shared_;
};

}  // namespace win32
