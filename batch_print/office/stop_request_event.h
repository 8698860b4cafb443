#pragma once
// A stop request that a wait can watch (an Office call waits for it among its ends): an event
// set when the stop is requested.
#include <windows.h>

#include "batch_print/run/core/print_run.h"
#include "win32/unique_handle.h"
#include "win32/win32_error.h"

namespace batch_print {

class StopRequestEvent final : public StopRequest {
public:
    StopRequestEvent() : requested_event_(::CreateEventW(nullptr, TRUE, FALSE, nullptr)) {
        if (!requested_event_) win32::throw_last_error(L"无法准备停止打印。");
    }
    HANDLE requested_event() const noexcept { return requested_event_.get(); }

private:
    void on_request() noexcept override { ::SetEvent(requested_event_.get()); }

    win32::unique_handle requested_event_;
};

}  // namespace batch_print
