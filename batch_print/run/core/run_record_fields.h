#pragma once
// The fields of each line of Gravelin's run record (GravelinPrintLog.txt): one line when a run
// starts, one per checked entry, one when it ends, and one for a failed Office shutdown. The
// writer (run/run_record_writer.h) puts the local time in front of each; common/record_format.h
// decides a line's bytes.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "batch_print/run/core/entry_outcome.h"

namespace batch_print {

using RecordFields = std::vector<std::u16string>;

// "start", "interactive" or "automatic", the number of entries to print, and the printer they go
// to ("printer NAME", or "no default printer").
RecordFields run_start_fields(bool automatic, std::size_t entries_to_print,
                              const std::optional<std::u16string>& printer);

// "entry", its place among the entries to print ("3/12"), the copies as the entry gives them,
// the file's full path, the outcome in the words the list shows, and the note the list leaves
// out (record_note), when there is one: what became of an Office that did not answer ("Word
// ended (process 1234)", "Word left running (process not identified)"), or why a printed
// workbook was not saved.
RecordFields entry_fields(std::size_t ordinal, std::size_t entries_to_print, std::u16string_view copies,
                          std::u16string_view path, std::u16string_view outcome, std::u16string_view note = {});

// "end"; "completed", "stopped" (a stop left entries out or cut one short) or "error" (a
// copies field that did not convert ended it); and the counts by outcome.
RecordFields run_end_fields(const RunSummary& summary);

// What the Office shutdown did with one program ("Word", "Excel", "WPS 表格").
struct OfficeShutdownOutcome {
    enum class Kind {
        NothingToQuit,
        Quit,
        Failed,            // reason says why
        LeftInUsersHands,  // the user's: never quit
    };
    Kind kind = Kind::NothingToQuit;
    std::u16string program = {};
    std::u16string reason = {};
};

// "office shutdown", the program, "failed", the reason; or "office shutdown", the program, "left
// running (in the user's hands)"; no fields (no line) for a program that was quit or not there.
RecordFields office_shutdown_fields(const OfficeShutdownOutcome& outcome);
// The error that ended a run, after its end line.
RecordFields run_error_fields(std::u16string_view error);

}  // namespace batch_print
