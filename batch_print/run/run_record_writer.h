#pragma once
// Gravelin's run record in the user's temporary folder: what each print run did, for whoever
// has to find out later which files failed and why. Writing never throws and never changes a
// run; a record that cannot be written is skipped.
#include <optional>
#include <string>
#include <string_view>

#include "batch_print/run/core/run_record_fields.h"

namespace batch_print {

class RunRecordWriter {
public:
    // The record in the temporary folder (the folder of the hand-off files).
    RunRecordWriter();
    // A record at a path of the caller's choosing (the tests keep theirs in a scratch folder).
    explicit RunRecordWriter(std::wstring path) : path_(std::move(path)) {}

    void run_started(bool automatic, std::size_t entries_to_print,
                     const std::optional<std::u16string>& printer) noexcept;
    void entry_finished(std::size_t ordinal, std::size_t entries_to_print, std::u16string_view copies,
                        std::u16string_view path, std::u16string_view outcome, std::u16string_view note = {}) noexcept;
    void run_ended(const RunSummary& summary) noexcept;
    // A line for a program that the Office shutdown failed to quit or left in the user's hands.
    void office_shutdown(const OfficeShutdownOutcome& outcome) noexcept;
    void run_failed(std::u16string_view error) noexcept;

    const std::wstring& path() const { return path_; }

private:
    template <typename MakeFields>
    void add(MakeFields make_fields) noexcept;

    std::wstring path_;
};

}  // namespace batch_print
