/*
 * Creates a manual-reset timer and starts it at once, so it stays signalled after firing.
 */
#include "one_shot_timer.h"

#include "win32_error.h"

namespace win32 {

one_shot_timer::one_shot_timer(DWORD milliseconds) : timer_(::CreateWaitableTimerW(nullptr, TRUE, nullptr)) {
    if (!timer_) throw_last_error(L"无法为 Office 调用设定时限。");
    LARGE_INTEGER due{};
    // 5000 ms becomes -50,000,000; the cast comes first to multiply in 64 bits.
    due.QuadPart = -static_cast<LONGLONG>(milliseconds) * 10000;  // relative, in 100 ns
    if (!::SetWaitableTimer(timer_.get(), &due, 0, nullptr, nullptr, FALSE))
        throw_last_error(L"无法为 Office 调用设定时限。");
}

}  // namespace win32
