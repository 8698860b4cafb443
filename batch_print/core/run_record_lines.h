#pragma once
// The lines of Gravelin's run record (GravelinPrintLog.txt), as fields; the writer puts the local
// time in front of each. One line when a run starts, one per checked entry, one when it ends,
// and one for a failed Office shutdown.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace batch_print {

inline constexpr std::u16string_view kRunRecordFile = u"GravelinPrintLog.txt";

using RecordFields = std::vector<std::u16string>;

struct RunTally {
    int printed = 0;
    int failed = 0;
    int skipped = 0;
    int stopped = 0;
};

// "start", "interactive" or "automatic", the number of entries to print.
RecordFields run_start_fields(bool automatic, std::size_t entries_to_print);

// "entry", its place among the entries to print ("3/12"), the copies as the entry gives them,
// the file's full path, the outcome in the words the list shows.
RecordFields entry_fields(std::size_t ordinal, std::size_t entries_to_print, std::u16string_view copies,
                          std::u16string_view path, std::u16string_view outcome);

// "end", "completed" or "stopped", and the counts by outcome.
RecordFields run_end_fields(const RunTally& tally, bool stopped);

// "end", "error" and the error's text: a run that an error ended before its last entry.
RecordFields run_error_fields(std::u16string_view reason);

// "office shutdown", "failed", the reason.
RecordFields office_shutdown_failure_fields(std::u16string_view reason);

}  // namespace batch_print
