#pragma once
// The journal of an update's commit: which targets it swaps for which prepared files, and how
// far it got. Written before the first installed file is touched and after every swap, so that
// an updater that was ended midway can be followed by one that sets the folder right. It names
// its files relative to its own folder, the program folder, so that it is followed under any
// spelling of that folder.
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace updater {

struct JournalEntry {
    std::size_t line = 0;     // in the index, from 1
    std::u16string path;      // as the index gives it
    std::u16string target;    // relative to the program folder from here on
    std::u16string prepared;  // the new file, beside the target until it is swapped in
    std::u16string backup;    // the old file's second name during the commit; empty: no old file
};

struct Journal {
    std::vector<JournalEntry> files;
    std::size_t swapped = 0;  // files swapped in, as far as the journal knows
    bool whole = false;       // every file swapped in: only the backups remain to be removed
    bool full_paths = false;  // written by an earlier updater: full paths as its start spelled them
};

// The first lines, before the commit begins.
std::vector<std::u16string> journal_lines(const std::vector<JournalEntry>& files);
// Appended after each swap, and once all are done.
std::u16string swapped_line(std::size_t count);
std::u16string whole_line();

// Nothing for lines that are no journal of this form. A last line cut short by a crash
// counts as not written.
std::optional<Journal> parse_journal(const std::vector<std::u16string>& lines);

// An earlier updater's journal with its names made relative to folder (a full path with its
// trailing separator); nothing when a name lies outside it.
std::optional<Journal> relative_to(Journal journal, const std::u16string& folder);

// True when every target is a path under the program folder in its own full form, and its
// prepared file and backup lie beside it under names of the update's own form: only such a
// journal is followed.
bool keeps_to_its_folder(const Journal& journal);

}  // namespace updater
