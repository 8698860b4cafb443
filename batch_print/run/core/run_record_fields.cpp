#include "batch_print/run/core/run_record_fields.h"

#include "common/utf.h"

namespace batch_print {

RecordFields run_start_fields(bool automatic, std::size_t entries_to_print,
                              const std::optional<std::u16string>& printer) {
    return {u"start", automatic ? u"automatic" : u"interactive", u"entries " + text::decimal(entries_to_print),
            printer ? u"printer " + *printer : u"no default printer"};
}

RecordFields entry_fields(std::size_t ordinal, std::size_t entries_to_print, std::u16string_view copies,
                          std::u16string_view path, std::u16string_view outcome, std::u16string_view note) {
    RecordFields fields{u"entry", text::decimal(ordinal) + u"/" + text::decimal(entries_to_print),
                        u"copies " + std::u16string(copies), std::u16string(path), std::u16string(outcome)};
    if (!note.empty()) fields.emplace_back(note);
    return fields;
}

RecordFields run_end_fields(const RunSummary& summary) {
    const char16_t* how = summary.ended_by_error ? u"error" : summary.stopped > 0 ? u"stopped" : u"completed";
    return {u"end",
            how,
            u"printed " + text::decimal(summary.printed),
            u"failed " + text::decimal(summary.failed),
            u"skipped " + text::decimal(summary.skipped),
            u"stopped " + text::decimal(summary.stopped)};
}

RecordFields office_shutdown_fields(const OfficeShutdownOutcome& outcome) {
    using Kind = OfficeShutdownOutcome::Kind;
    if (outcome.kind == Kind::Failed) return {u"office shutdown", outcome.program, u"failed", outcome.reason};
    if (outcome.kind == Kind::LeftInUsersHands)
        return {u"office shutdown", outcome.program, u"left running (in the user's hands)"};
    return {};
}

RecordFields run_error_fields(std::u16string_view error) { return {u"error", std::u16string(error)}; }

}  // namespace batch_print
