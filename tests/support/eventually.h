#pragma once
// Polling for a state that another process or thread reaches in its own time.
#include <chrono>
#include <thread>

namespace test_support {

// Asks ready() every 20 ms until it is true or the timeout has passed; its last answer.
template <typename Predicate>
bool eventually(Predicate&& ready, std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
        if (ready()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return ready();
}

}  // namespace test_support
