#pragma once
// A thread in a single-threaded COM apartment of its own (with the program's message filter) that
// runs the work handed to it, one piece after another. The objects it creates belong to it: they
// are called and let go of there only, which the types below enforce. Work receives a `here`,
// which only this thread makes; an apartment_ptr hands its object out only against the `here` of
// its own apartment, and lets go of it on that thread whichever thread drops the last copy.
//
// The thread that hands work over waits for it as it likes, and may walk away from a piece that
// never returns: the apartment thread is then abandoned. It is told nothing more and keeps
// waiting in that call for as long as it lasts; if the call returns, the thread only handles its
// messages until the program ends. The objects of its apartment are never touched again (an
// apartment_ptr let go of afterwards is dropped without a release), and work handed to it
// afterwards never runs. Work that may be walked away from therefore holds what it needs itself,
// never a reference into its caller's frame.
#include <windows.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <utility>

#include "com_ptr.h"
#include "unique_handle.h"

namespace win32 {

template <typename Interface>
class apartment_ptr;

class apartment_thread {
public:
    struct shared;

    // Shown by the apartment thread to the work it runs: proof that the code runs there.
    class here {
    public:
        here(const here&) = delete;
        here& operator=(const here&) = delete;
        const std::shared_ptr<shared>& apartment() const noexcept { return apartment_; }

    private:
        friend class apartment_thread;
        explicit here(const std::shared_ptr<shared>& apartment) : apartment_(apartment) {}
        const std::shared_ptr<shared>& apartment_;
    };

    // Starts the thread and waits until its apartment is ready; raises win32_error when it cannot.
    apartment_thread();
    apartment_thread(const apartment_thread&) = delete;
    apartment_thread& operator=(const apartment_thread&) = delete;
    // Tells the thread to end once the work handed to it has run and every object of its
    // apartment has been let go of; does not wait for it.
    ~apartment_thread();

    // A piece of work handed over: done is set once it has run.
    struct work {
        std::function<void(const here&)> run;
        unique_handle done;
    };
    std::shared_ptr<work> hand_over(std::function<void(const here&)> run);

    void abandon() noexcept;
    bool abandoned() const noexcept;
    DWORD thread_id() const noexcept;

private:
    template <typename Interface>
    friend class apartment_ptr;
    // Counts an object of the apartment in, and lets go of one on the apartment's thread (at once
    // there, else handed over; dropped when abandoned).
    static void adopted(const here& here) noexcept;
    static void let_go(const std::shared_ptr<shared>& apartment, IUnknown* object) noexcept;

    static DWORD WINAPI thread_main(void* parameter);
    static bool run_queued(const std::shared_ptr<shared>& state);

    std::shared_ptr<shared> shared_;
};

// An object of one apartment, shared by its holders. Dereferenced only inside that apartment's
// work (get() wants its `here`); the last holder to let go of it, on whatever thread, has it
// released on the apartment's thread.
template <typename Interface>
class apartment_ptr {
public:
    apartment_ptr() = default;
    // Takes over an object created or obtained in this apartment.
    apartment_ptr(const apartment_thread::here& here, com_ptr<Interface> object) {
        if (!object) return;
        apartment_thread::adopted(here);
        object_ = std::shared_ptr<Interface>(object.detach(), releaser{here.apartment()});
    }

    // Raises std::logic_error in the work of another apartment.
    Interface* get(const apartment_thread::here& here) const {
        if (object_ && std::get_deleter<releaser>(object_)->apartment != here.apartment())
            throw std::logic_error("an object used outside its apartment");
        return object_.get();
    }
    explicit operator bool() const noexcept { return static_cast<bool>(object_); }
    void reset() noexcept { object_.reset(); }

private:
    struct releaser {
        std::shared_ptr<apartment_thread::shared> apartment;
        void operator()(IUnknown* object) const noexcept { apartment_thread::let_go(apartment, object); }
    };
    std::shared_ptr<Interface> object_;
};

}  // namespace win32
