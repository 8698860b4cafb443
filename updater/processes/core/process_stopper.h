#pragma once
// Stopping the suite's programs as the update run asks for it: a port that the Windows layer
// implements and the tests fake.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace updater {

struct StoppedProcess {
    std::u16string image_name;
    std::uint32_t id = 0;
    bool exited = false;  // within the stopper's time
};

class ProcessStopper {
public:
    virtual ~ProcessStopper() = default;
    // Terminates every process whose executable file name contains the name.
    virtual void stop_by_name(std::u16string_view name) = 0;
    // Returns once the terminated processes have exited, or the stopper gives up on them;
    // gives every process terminated since the last call.
    virtual std::vector<StoppedProcess> wait_until_stopped() = 0;
};

}  // namespace updater
