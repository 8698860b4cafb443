#pragma once
// This thread's messages handled while a test waits for what they bring about: the windows of
// the test's own process go on answering meanwhile.
#include <windows.h>

#include <chrono>
#include <functional>

namespace test_support {

// Handles this thread's messages until ready() or the timeout; each message is shown to watch
// first. ready()'s last answer.
bool pump_until(const std::function<bool()>& ready, std::chrono::milliseconds timeout = std::chrono::seconds(10),
                const std::function<void(const MSG&)>& watch = {});

}  // namespace test_support
