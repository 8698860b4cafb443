#include "updater/replacement/core/update_journal.h"

#include <algorithm>
#include <string_view>

#include "common/path_comparison.h"
#include "common/utf.h"
#include "updater/index/core/path_confinement.h"
#include "updater/replacement/core/leftover_names.h"

namespace updater {
namespace {

constexpr std::u16string_view kHeader = u"Kestrow update journal 2";
constexpr std::u16string_view kFullPathsHeader = u"Kestrow update journal 1";
constexpr std::u16string_view kFile = u"file";
constexpr std::u16string_view kSwapped = u"swapped";
constexpr std::u16string_view kWhole = u"whole";

std::vector<std::u16string_view> fields(std::u16string_view line) {
    std::vector<std::u16string_view> parts;
    for (std::size_t start = 0;;) {
        const auto tab = line.find(u'\t', start);
        parts.push_back(line.substr(start, tab == std::u16string_view::npos ? std::u16string_view::npos : tab - start));
        if (tab == std::u16string_view::npos) return parts;
        start = tab + 1;
    }
}

std::optional<std::size_t> number(std::u16string_view text) {
    if (text.empty() || text.size() > 9) return std::nullopt;
    std::size_t value = 0;
    for (const char16_t c : text) {
        if (c < u'0' || c > u'9') return std::nullopt;
        value = value * 10 + static_cast<std::size_t>(c - u'0');
    }
    return value;
}

std::optional<JournalEntry> file_entry(std::u16string_view line) {
    const auto parts = fields(line);
    if (parts.size() != 6 || parts[0] != kFile) return std::nullopt;
    const auto index_line = number(parts[1]);
    if (!index_line || parts[3].empty() || parts[4].empty()) return std::nullopt;
    return JournalEntry{*index_line, std::u16string(parts[2]), std::u16string(parts[3]), std::u16string(parts[4]),
                        std::u16string(parts[5])};
}

// Applies a progress line; false when it is none. The updater writes them forward only, with
// "whole" last: a line that goes back, or follows "whole", is not one of its own.
bool apply_progress(std::u16string_view line, Journal& journal) {
    if (journal.whole) return false;
    if (line == kWhole) {
        journal.whole = true;
        journal.swapped = journal.files.size();
        return true;
    }
    const auto parts = fields(line);
    if (parts.size() != 2 || parts[0] != kSwapped) return false;
    const auto count = number(parts[1]);
    if (!count || *count < journal.swapped || *count > journal.files.size()) return false;
    journal.swapped = *count;
    return true;
}

// The form in which the updater writes a target: a path under the program folder that is its own
// full form (no "." step, no name that Windows would shorten by its trailing dots or spaces, one
// kind of separator), so that it names exactly the file it spells.
bool is_plain_relative_path(std::u16string_view path) {
    if (!is_confined_relative_path(path) || path.find(u'/') != std::u16string_view::npos) return false;
    for (std::size_t start = 0; start <= path.size();) {
        const auto end = std::min(path.find(u'\\', start), path.size());
        const auto name = path.substr(start, end - start);
        if (name.empty() || name == u"." || name.back() == u'.' || name.back() == u' ') return false;
        start = end + 1;
    }
    return true;
}

// name is target with ".~<pid>-<tag>.old" or ".new" after it, in the target's own folder.
bool is_beside(std::u16string_view name, std::u16string_view target) {
    if (!is_plain_relative_path(name) || !name.starts_with(target)) return false;
    const auto suffix = name.substr(target.size());
    if (!suffix.starts_with(u".~") || suffix.find(u'\\') != std::u16string_view::npos) return false;
    return is_update_leftover(name.substr(name.find_last_of(u'\\') + 1));
}

}  // namespace

std::vector<std::u16string> journal_lines(const std::vector<JournalEntry>& files) {
    std::vector<std::u16string> lines{std::u16string(kHeader)};
    for (const auto& file : files)
        lines.push_back(std::u16string(kFile) + u"\t" + text::decimal(file.line) + u"\t" + file.path + u"\t" +
                        file.target + u"\t" + file.prepared + u"\t" + file.backup);
    return lines;
}

std::u16string swapped_line(std::size_t count) { return std::u16string(kSwapped) + u"\t" + text::decimal(count); }

std::u16string whole_line() { return std::u16string(kWhole); }

std::optional<Journal> parse_journal(const std::vector<std::u16string>& lines) {
    std::size_t end = lines.size();
    while (end > 0 && lines[end - 1].empty()) --end;
    if (end == 0 || (lines[0] != kHeader && lines[0] != kFullPathsHeader)) return std::nullopt;
    Journal journal;
    journal.full_paths = lines[0] == kFullPathsHeader;
    std::size_t at = 1;
    for (; at < end; ++at) {
        auto entry = file_entry(lines[at]);
        if (!entry) break;
        journal.files.push_back(std::move(*entry));
    }
    // The entries were written whole, before any progress; only the last progress line can be torn.
    if (journal.files.empty()) return std::nullopt;
    for (; at < end; ++at)
        if (!apply_progress(lines[at], journal) && at + 1 < end) return std::nullopt;
    return journal;
}

std::optional<Journal> relative_to(Journal journal, const std::u16string& folder) {
    for (auto& entry : journal.files)
        for (auto* name : {&entry.target, &entry.prepared, &entry.backup}) {
            if (name->empty()) continue;
            if (!paths::lies_inside_folder(*name, folder)) return std::nullopt;
            name->erase(0, folder.size());
        }
    journal.full_paths = false;
    return journal;
}

bool keeps_to_its_folder(const Journal& journal) {
    return !journal.full_paths &&
           std::all_of(journal.files.begin(), journal.files.end(), [](const JournalEntry& entry) {
               return is_plain_relative_path(entry.target) && is_beside(entry.prepared, entry.target) &&
                      (entry.backup.empty() || is_beside(entry.backup, entry.target));
           });
}

}  // namespace updater
