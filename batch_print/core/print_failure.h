#pragma once
// An entry that could not be printed: the run records the reason and goes on with the next one.
#include <stdexcept>
#include <string>
#include <utility>

namespace batch_print {

class PrintFailure : public std::runtime_error {
public:
    explicit PrintFailure(std::u16string reason) : std::runtime_error("print failure"), reason_(std::move(reason)) {}

    // In the words of the system that failed (an Office error text, a Windows error text).
    const std::u16string& reason() const noexcept { return reason_; }

private:
    std::u16string reason_;
};

}  // namespace batch_print
