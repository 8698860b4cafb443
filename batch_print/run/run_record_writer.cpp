#include "batch_print/run/run_record_writer.h"

#include "batch_print/outside_names.h"
#include "win32/record_appending.h"
#include "win32/wide.h"

namespace batch_print {

// Making the fields can only fail for want of memory; the line is then skipped like a line
// that cannot be written. No fields: no line.
template <typename MakeFields>
void RunRecordWriter::add(MakeFields make_fields) noexcept {
    if (path_.empty()) return;
    try {
        RecordFields fields = make_fields();
        if (fields.empty()) return;
        fields.insert(fields.begin(), win32::record_time_stamp());
        win32::append_record_line(path_, fields);
    } catch (...) {
        // A record never changes a run: the line is skipped.
    }
}

RunRecordWriter::RunRecordWriter() : path_(win32::record_path(win32::wide(kRunRecordFile))) {}

void RunRecordWriter::run_started(bool automatic, std::size_t entries_to_print,
                                  const std::optional<std::u16string>& printer) noexcept {
    add([&] { return run_start_fields(automatic, entries_to_print, printer); });
}

void RunRecordWriter::entry_finished(std::size_t ordinal, std::size_t entries_to_print, std::u16string_view copies,
                                     std::u16string_view path, std::u16string_view outcome,
                                     std::u16string_view note) noexcept {
    add([&] { return entry_fields(ordinal, entries_to_print, copies, path, outcome, note); });
}

void RunRecordWriter::run_ended(const RunSummary& summary) noexcept {
    add([&] { return run_end_fields(summary); });
}

void RunRecordWriter::office_shutdown(const OfficeShutdownOutcome& outcome) noexcept {
    add([&] { return office_shutdown_fields(outcome); });
}

void RunRecordWriter::run_failed(std::u16string_view error) noexcept {
    add([&] { return run_error_fields(error); });
}

}  // namespace batch_print
