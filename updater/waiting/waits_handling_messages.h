#pragma once
// Waiting on the window's thread while its messages keep being handled, on the programs'
// shared message pump: both waits sleep until a message or an object arrives, so they cost no
// processor time, and a quit request seen meanwhile still ends the program after the wait.
#include <windows.h>

#include <cstdint>
#include <vector>

#include "updater/waiting/core/waiter.h"

namespace updater {

// Returns once more than milliseconds have passed on the system's tick count.
void delay_handling_messages(DWORD milliseconds);

// Waits until every object is signalled or the timeout has passed; true when all were.
bool wait_for_objects_handling_messages(std::vector<HANDLE> objects, DWORD timeout_ms);

// The update run's waiter, on the waits above.
class MessageHandlingWaiter : public Waiter {
public:
    void delay(std::uint32_t milliseconds) override;
    void handle_pending_messages() override;
};

}  // namespace updater
