#pragma once
// A file step that another program holds for a moment (a program still ending, a virus scanner
// reading a new file) is tried again after the waits of retry_schedule.h.
#include <exception>
#include <optional>
#include <stdexcept>
#include <string>

#include "common/utf.h"
#include "updater/retries/core/retry_schedule.h"
#include "updater/waiting/core/waiter.h"

namespace updater {

// A file that could not be read, written or renamed; brief_lock when another program had it in
// use (or access was refused for now), which a later try may get past.
class FileFailed : public std::runtime_error {
public:
    FileFailed(const std::string& reason, bool brief_lock) : std::runtime_error(reason), brief_lock_(brief_lock) {}
    bool brief_lock() const { return brief_lock_; }

private:
    bool brief_lock_;
};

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
