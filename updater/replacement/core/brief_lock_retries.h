#pragma once
// A file step that another program holds for a moment (a program still ending, a virus scanner
// reading a new file) is tried again after the waits of retry_schedule.h.
#include <exception>
#include <optional>
#include <string>

#include "common/utf.h"
#include "updater/replacement/core/file_system.h"
#include "updater/replacement/core/retry_schedule.h"
#include "updater/waiting/core/waiter.h"

namespace updater {

struct Attempt {
    bool done = false;
    int tries = 0;
    std::u16string reason{};  // why it failed
};

// Runs step; while it fails with a brief lock and the retry budget lasts, waits (handling the
// window's messages) and tries again. Any other failure ends it at once.
template <typename Step>
Attempt with_retries(Step&& step, Waiter& waiter) {
    std::uint32_t waited_ms = 0;
    for (int tries = 1;; ++tries) {
        try {
            step();
            return {.done = true, .tries = tries};
        } catch (const FileFailed& failure) {
            const auto delay = failure.brief_lock() ? retry_delay(tries, waited_ms) : std::nullopt;
            if (!delay) return {.tries = tries, .reason = text::utf8_to_utf16(failure.what())};
            waiter.delay(*delay);
            waited_ms += *delay;
        } catch (const std::exception& failure) {
            return {.tries = tries, .reason = text::utf8_to_utf16(failure.what())};
        }
    }
}

}  // namespace updater
