#pragma once
// The journal of an update's commit: which targets it swaps for which prepared files, and how
// far it got. Written before the first installed file is touched and after every swap, so that
// an updater that was ended midway can be followed by one that sets the folder right.
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace updater {

struct JournalEntry {
    std::size_t line = 0;     // in the index, from 1
    std::u16string path;      // as the index gives it
    std::u16string target;    // full paths from here on
    std::u16string prepared;  // the new file, beside the target until it is swapped in
    std::u16string backup;    // the old file's name while the commit lasts; empty: no old file
};

struct Journal {
    std::vector<JournalEntry> files;
    std::size_t swapped = 0;  // files swapped in, as far as the journal knows
    bool whole = false;       // every file swapped in: only the backups remain to be removed
};

// The first lines, before the commit begins.
std::vector<std::u16string> journal_lines(const std::vector<JournalEntry>& files);
// Appended after each swap, and once all are done.
std::u16string swapped_line(std::size_t count);
std::u16string whole_line();

// Nothing for lines that are no journal of this form. A last line cut short by a crash
// counts as not written.
std::optional<Journal> parse_journal(const std::vector<std::u16string>& lines);

}  // namespace updater
