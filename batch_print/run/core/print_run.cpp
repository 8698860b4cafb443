#include "batch_print/run/core/print_run.h"

#include <utility>
#include <vector>

#include "batch_print/list/core/print_entry.h"

namespace batch_print {
namespace {

EntryOutcome printed(int copies) { return {OutcomeKind::Printed, copies, 0, {}}; }

EntryOutcome stopped(int copies_printed) { return {OutcomeKind::Stopped, copies_printed, 0, {}}; }

EntryOutcome failed(int copies_printed, int failed_copy, const PrintFailure& failure) {
    return {OutcomeKind::Failed, copies_printed, failed_copy, failure.reason(), failure.office_note()};
}

// An Office call that a stop abandoned fails: that is the stop, not a failure of the entry.
EntryOutcome failed_or_stopped(int copies_printed, int failed_copy, const PrintFailure& failure,
                               const StopRequest& stop) {
    if (!stop.requested()) return failed(copies_printed, failed_copy, failure);
    EntryOutcome outcome = stopped(copies_printed);
    outcome.office_note = failure.office_note();
    return outcome;
}

// The Word that open_word_document created is quit however the entry ends.
class WordSession {
public:
    explicit WordSession(PrintTarget& target) : target_(target) {}
    WordSession(const WordSession&) = delete;
    WordSession& operator=(const WordSession&) = delete;
    ~WordSession() { target_.quit_word(); }

private:
    PrintTarget& target_;
};

// An opened workbook is closed without saving unless the entry got as far as its own close.
class OpenWorkbook {
public:
    explicit OpenWorkbook(PrintTarget& target) : target_(target) {}
    OpenWorkbook(const OpenWorkbook&) = delete;
    OpenWorkbook& operator=(const OpenWorkbook&) = delete;
    ~OpenWorkbook() {
        if (open_) target_.close_workbook_unsaved();
    }
    void closing() { open_ = false; }

private:
    PrintTarget& target_;
    bool open_ = true;
};

EntryOutcome print_word_document(const PrintEntry& entry, PrintTarget& target, const StopRequest& stop) {
    const WordSession word(target);
    try {
        target.open_word_document(entry.full_path);
    } catch (const PrintFailure& failure) {
        return failed_or_stopped(0, 0, failure, stop);
    }
    for (int copy = 1; copy <= entry.copies; ++copy) {
        if (stop.requested()) return stopped(copy - 1);
        try {
            target.print_word_copy();
        } catch (const PrintFailure& failure) {
            return failed_or_stopped(copy - 1, copy, failure, stop);
        }
    }
    return printed(entry.copies);
}

// With 0 or fewer copies the workbook is still opened, saved (when it can be) and closed.
EntryOutcome print_workbook(const PrintEntry& entry, PrintTarget& target, const StopRequest& stop) {
    try {
        target.open_workbook(entry.full_path);
    } catch (const PrintFailure& failure) {
        return failed_or_stopped(0, 0, failure, stop);
    }
    OpenWorkbook workbook(target);
    int copies_printed = 0;
    for (int copy = 1; copy <= entry.copies; ++copy) {
        if (stop.requested()) return stopped(copies_printed);
        try {
            target.print_out_workbook();
        } catch (const PrintFailure& failure) {
            return failed_or_stopped(copies_printed, copy, failure, stop);
        }
        copies_printed = copy;
    }
    // Once every copy is out, a save that is left out or fails no longer makes the entry fail;
    // the workbook is then closed unsaved.
    EntryOutcome outcome = printed(copies_printed);
    try {
        outcome.not_saved = target.reason_to_leave_unsaved();
        if (!outcome.not_saved.empty()) {
            outcome.not_saved_on_purpose = true;
            return outcome;
        }
        target.save_workbook();
    } catch (const PrintFailure& failure) {
        outcome.not_saved = failure.reason();
        return outcome;
    }
    try {
        workbook.closing();
        target.close_workbook();
    } catch (const PrintFailure& failure) {
        return failed_or_stopped(copies_printed, 0, failure, stop);
    }
    return outcome;
}

// The picture that begin_picture named is let go however the entry ends.
class PictureSession {
public:
    PictureSession(PrintTarget& target, const std::u16string& path) : target_(target) { target_.begin_picture(path); }
    PictureSession(const PictureSession&) = delete;
    PictureSession& operator=(const PictureSession&) = delete;
    ~PictureSession() { target_.end_picture(); }

private:
    PrintTarget& target_;
};

// Each copy is a job of its own: a failed one does not keep the next from printing.
EntryOutcome print_picture(const PrintEntry& entry, PrintTarget& target, const StopRequest& stop) {
    const PictureSession picture(target, entry.full_path);
    int copies_printed = 0;
    EntryOutcome first_failure;
    for (int copy = 1; copy <= entry.copies; ++copy) {
        if (stop.requested()) break;
        try {
            target.print_picture_copy();
            ++copies_printed;
        } catch (const PrintFailure& failure) {
            if (first_failure.kind != OutcomeKind::Failed) first_failure = failed(0, copy, failure);
        }
    }
    if (first_failure.kind == OutcomeKind::Failed) {
        first_failure.copies_printed = copies_printed;
        return first_failure;
    }
    const int copies = entry.copies > 0 ? entry.copies : 0;
    return copies_printed == copies ? printed(copies_printed) : stopped(copies_printed);
}

EntryOutcome served_by(EntryOutcome outcome, std::u16string program, std::u16string remarks) {
    outcome.served_by = std::move(program);
    outcome.office_remarks = std::move(remarks);
    return outcome;
}

EntryOutcome print_entry(const PrintEntry& entry, PrintTarget& target, const StopRequest& stop) {
    switch (entry.kind) {
        case EntryKind::WordDoc: {
            EntryOutcome outcome = print_word_document(entry, target, stop);
            return served_by(std::move(outcome), target.document_server(), target.document_remarks());
        }
        case EntryKind::ExcelBook: {
            EntryOutcome outcome = print_workbook(entry, target, stop);
            return served_by(std::move(outcome), target.workbook_server(), target.workbook_remarks());
        }
        case EntryKind::Picture: return print_picture(entry, target, stop);
        case EntryKind::Other: break;
    }
    return {OutcomeKind::Skipped, 0, 0, {}};
}

std::vector<std::size_t> checked_entries(const PrintList& list) {
    std::vector<std::size_t> indexes;
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i].checked) indexes.push_back(i);
    return indexes;
}

class SilentObserver final : public RunObserver {};

}  // namespace

RunSummary run_print_list(const PrintList& list, const std::u16string& document_folder, PrintTarget& target,
                          RunObserver& observer, const StopRequest& stop) {
    const std::vector<std::size_t> to_print = checked_entries(list);
    RunSummary summary;
    observer.run_started(to_print.size());
    try {
        for (std::size_t ordinal = 1; ordinal <= to_print.size(); ++ordinal) {
            const std::size_t index = to_print[ordinal - 1];
            EntryOutcome outcome = stopped(0);
            if (!stop.requested()) {
                observer.entry_started(index, ordinal, to_print.size());
                outcome = print_entry(parse_entry(list[index].text, document_folder), target, stop);
            }
            summary.count(outcome);
            observer.entry_finished(index, outcome);
        }
    } catch (...) {
        summary.ended_by_error = true;
        observer.run_ended(summary);
        throw;
    }
    observer.run_ended(summary);
    return summary;
}

RunSummary run_print_list(const PrintList& list, const std::u16string& document_folder, PrintTarget& target) {
    SilentObserver nobody;
    const StopRequest never;
    return run_print_list(list, document_folder, target, nobody, never);
}

}  // namespace batch_print
