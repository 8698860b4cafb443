#include "message_pumping.h"

namespace test_support {

bool pump_until(const std::function<bool()>& ready, std::chrono::milliseconds timeout,
                const std::function<void(const MSG&)>& watch) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
        MSG message;
        while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (watch) watch(message);
            ::TranslateMessage(&message);
            ::DispatchMessageW(&message);
        }
        if (ready()) return true;
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
    return ready();
}

}  // namespace test_support
