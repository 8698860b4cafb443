#pragma once
// An entry that could not be printed: the run records the reason and goes on with the next one.
#include <stdexcept>
#include <string>
#include <utility>

namespace batch_print {

class PrintFailure : public std::runtime_error {
public:
    explicit PrintFailure(std::u16string reason, std::u16string office_note = {})
        : std::runtime_error("print failure"), reason_(std::move(reason)), office_note_(std::move(office_note)) {}

    // In the words of the system that failed (an Office error text, a Windows error text).
    const std::u16string& reason() const noexcept { return reason_; }
    // For the run record, when Office did not answer: whether it was ended (with its process id)
    // or left running. Empty otherwise.
    const std::u16string& office_note() const noexcept { return office_note_; }

private:
    std::u16string reason_;
    std::u16string office_note_;
};

}  // namespace batch_print
