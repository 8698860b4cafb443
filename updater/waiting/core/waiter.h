#pragma once
// Waiting while the window stays responsive: a port that the Windows layer implements and the
// tests fake.
#include <cstdint>

namespace updater {

class Waiter {
public:
    virtual ~Waiter() = default;
    // Waits while the window keeps handling its messages.
    virtual void delay(std::uint32_t milliseconds) = 0;
    // Handles the window messages already queued, then returns.
    virtual void handle_pending_messages() = 0;
};

}  // namespace updater
