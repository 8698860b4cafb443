/*
 * Turns the events of a print run into entries of the run record and updates of the window, the
 * taskbar button and the notification icon. Each event works out its texts and numbers on the
 * calling thread and hands them by value to show_, so the work run there reads no counter that the
 * run has since moved on. run_started sets the counters that entry_finished advances and run_ended
 * reads, so it has to come first. Entries that were not printed gather in unprinted_ on the way
 * and reach the icon's notice at the end.
 */
#include "batch_print/ui/run_view.h"

#include "batch_print/list/core/integer_text.h"
#include "batch_print/list/core/print_entry.h"
#include "batch_print/run/default_printer_text.h"
#include "common/path_parts.h"
#include "win32/wide.h"

namespace batch_print {
namespace {

constexpr std::size_t kCopiesWidth = 4;

// Spaces alone give an empty view before any length is worked out. For " 12 " the first kept index
// is 1 and the last is 2, so two characters remain; the view still points into the caller's text.
std::u16string_view trimmed(std::u16string_view text) {
    const auto first = text.find_first_not_of(u' ');
    if (first == std::u16string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(u' ') - first + 1);
}

}  // namespace

std::wstring waiting_text(std::wstring_view program) { return L"等待 " + std::wstring(program) + L" 响应…"; }

void RunView::run_started(std::size_t entries_to_print) {
    entries_to_print_ = entries_to_print;
    entries_finished_ = 0;
    unprinted_.clear();
    parts_.record.run_started(automatic_, entries_to_print, default_printer());
    // The copy of parts_ holds references and a window handle, so the widgets behind it must live
    // until this work has run.
    show_([parts = parts_, entries_to_print] {
        parts.icon.run_started();
        parts.list_view.clear_outcomes();
        parts.progress.start(static_cast<int>(entries_to_print));
        parts.taskbar.clear(parts.window);
        parts.taskbar.set(parts.window, 0, static_cast<int>(entries_to_print));
    });
}

void RunView::entry_started(std::size_t list_index, std::size_t ordinal, std::size_t entries_to_print) {
    show_([parts = parts_, list_index, progress = win32::wide(progress_text(ordinal, entries_to_print)),
           tip = entry_tip_text(ordinal, entries_to_print, paths::file_name(full_path(list_index)))] {
        parts.progress.set_text(progress);
        parts.list_view.show_entry(list_index);
        parts.icon.set_tip(tip);
    });
}

void RunView::entry_finished(std::size_t list_index, const EntryOutcome& outcome) {
    // Counted before the record is written, so the first finished entry is recorded as 1, not 0.
    ++entries_finished_;
    const std::u16string text = outcome_text(outcome);
    show_([parts = parts_, list_index, text, failed = outcome.kind == OutcomeKind::Failed,
           finished = static_cast<int>(entries_finished_), to_print = static_cast<int>(entries_to_print_)] {
        parts.list_view.set_outcome(list_index, text);
        if (failed) {
            parts.progress.set_failed();
            parts.taskbar.set_failed(parts.window);
        }
        parts.progress.set_done(finished);
        parts.taskbar.set(parts.window, finished, to_print);
    });
    record_entry(list_index, text, record_note(outcome));
    if (not_printed(outcome)) note_unprinted(list_index, text);
}

// With 12 entries to print, 11 finished, 1 failed and 2 stopped, the notice counts 3 + 1 = 4. The
// subtraction is unsigned, so no more entries may finish than run_started was told. The count can
// exceed the names in unprinted_, which come only from entry_finished.
void RunView::run_ended(const RunSummary& summary) {
    parts_.record.run_ended(summary);
    // Entries that a copies field which did not convert kept from the run count as well.
    const std::size_t unprinted =
        static_cast<std::size_t>(summary.failed + summary.stopped) + (entries_to_print_ - entries_finished_);
    show_([parts = parts_, text = win32::wide(summary_text(summary)), tip = finished_tip_text(summary),
           unseen = UnseenEntries{unprinted, unprinted_}, automatic = automatic_] {
        // A list shown from the icon goes with an automatic run, before its notice comes.
        if (automatic) ::ShowWindow(parts.window, SW_HIDE);
        parts.progress.set_text(text);
        parts.taskbar.clear(parts.window);
        parts.icon.run_ended(tip, unseen);
    });
}

void RunView::waiting_for(const wchar_t* program) {
    // The text is built before the hand-over, so program need not outlive this call.
    show_([parts = parts_, text = waiting_text(program)] { parts.progress.set_text(text); });
}

void RunView::run_failed(std::u16string_view error) noexcept { parts_.record.run_failed(error); }

std::u16string RunView::full_path(std::size_t list_index) const {
    const std::u16string_view text = list_.text(list_index);
    // Only a failed conversion falls back to the entry's own text. Other exceptions reach the
    // caller: record_entry and note_unprinted swallow them, entry_started does not.
    try {
        return parse_entry(text, document_folder_).full_path;
    } catch (const ConversionError&) {
        return std::u16string(text);
    }
}

// The copies as the entry gives them and the full path; an entry whose copies do not convert
// (only a stop reaches one) is recorded with its text as it is.
void RunView::record_entry(std::size_t list_index, std::u16string_view outcome, std::u16string_view note) noexcept {
    try {
        const std::u16string_view text = list_.text(list_index);
        std::u16string copies(trimmed(text.substr(0, std::min(kCopiesWidth, text.size()))));
        parts_.record.entry_finished(entries_finished_, entries_to_print_, copies, full_path(list_index), outcome,
                                     note);
    } catch (...) {
        // The record never changes a run.
    }
}

void RunView::note_unprinted(std::size_t list_index, std::u16string_view outcome) noexcept {
    try {
        unprinted_.push_back({paths::file_name(full_path(list_index)), std::u16string(outcome)});
    } catch (...) {
        // Left out of the notice's lines; the notice still counts it.
    }
}

}  // namespace batch_print
