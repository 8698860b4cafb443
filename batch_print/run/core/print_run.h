#pragma once
// The print run: walks the checked entries of the print list once, top to bottom, hands each to
// the printer side by its kind and copies, and tells an observer what became of every entry.
#include <atomic>
#include <cstddef>
#include <string>

#include "batch_print/list/core/print_list.h"
#include "batch_print/run/core/entry_outcome.h"
#include "batch_print/run/core/print_failure.h"

namespace batch_print {

// What the run needs from the Windows side: Office automation and picture printing. A step that
// fails raises PrintFailure with the reason; anything else it raises ends the run.
class PrintTarget {
public:
    virtual ~PrintTarget() = default;

    // A Word document: a Word of its own is created (macros off) and the file opened in it;
    // each print_word_copy prints one copy and returns once it is spooled. quit_word follows
    // every open_word_document, also a failed one; it quits the Word that was created, if any.
    virtual void open_word_document(const std::u16string& path) = 0;
    virtual void print_word_copy() = 0;
    virtual void quit_word() noexcept = 0;

    // The workbook steps: open in the tool's Excel and bind it, then print out, save, close.
    // A workbook that Excel could open only read-only (in use elsewhere), or that the user had
    // open already, is not saved: reason_to_leave_unsaved says why (empty: it is saved).
    virtual void open_workbook(const std::u16string& path) = 0;
    virtual void print_out_workbook() = 0;
    virtual std::u16string reason_to_leave_unsaved() = 0;
    virtual void save_workbook() = 0;
    virtual void close_workbook() = 0;
    // After a failed step or a stop, so the workbook is not left open and locked. Never raises.
    virtual void close_workbook_unsaved() noexcept = 0;

    // The program that opened the last document (workbook) where it is not Word (Excel) itself:
    // "WPS 文字" ("WPS 表格"); empty otherwise, also when none could be started.
    virtual std::u16string document_server() const { return {}; }
    virtual std::u16string workbook_server() const { return {}; }
    // What the record should know of how the last document (workbook) was handled: a file the
    // user had open already, an instance left in the user's hands, arguments passed by position;
    // joined by "；", empty when nothing.
    virtual std::u16string document_remarks() const { return {}; }
    virtual std::u16string workbook_remarks() const { return {}; }

    // A picture entry: begin_picture names the file, each print_picture_copy prints one copy as
    // its own print job, end_picture follows every begin_picture. What the copies share (the
    // decoded pixels) is made once, by the first copy that gets that far; a copy that fails
    // before leaves it to the next.
    virtual void begin_picture(const std::u16string& path) = 0;
    virtual void print_picture_copy() = 0;
    virtual void end_picture() noexcept = 0;
};

// Told about the run as it goes, on the thread that runs it. The list index is the entry's
// index in the print list; ordinal counts the entries to print from 1.
class RunObserver {
public:
    virtual ~RunObserver() = default;
    // entries_to_print: the checked entries of every kind when the run started.
    virtual void run_started(std::size_t /*entries_to_print*/) {}
    // Not told for an entry that a stop left out: it only finishes, as Stopped.
    virtual void entry_started(std::size_t /*list_index*/, std::size_t /*ordinal*/, std::size_t /*entries_to_print*/) {}
    virtual void entry_finished(std::size_t /*list_index*/, const EntryOutcome& /*outcome*/) {}
    // Always the last call, also when an error ends the run (summary.ended_by_error).
    virtual void run_ended(const RunSummary& /*summary*/) {}
};

// The run's stop request, made from outside the run (a stop button, a close request) while it
// goes on, from any thread; the run looks at it before every entry and every copy. A stop is
// requested once per run: a new run has a new one.
class StopRequest {
public:
    StopRequest() = default;
    StopRequest(const StopRequest&) = delete;
    StopRequest& operator=(const StopRequest&) = delete;
    virtual ~StopRequest() = default;

    void request() noexcept {
        requested_ = true;
        on_request();
    }
    bool requested() const noexcept { return requested_; }

protected:
    // Wakes whoever waits for the stop besides the run's own looks (a wait on Office).
    virtual void on_request() noexcept {}

private:
    std::atomic<bool> requested_ = false;
};

// The entries to print are the ones checked when the run starts. A copies field that does not
// convert raises ConversionError and ends the run at that entry.
RunSummary run_print_list(const PrintList& list, const std::u16string& document_folder, PrintTarget& target,
                          RunObserver& observer, const StopRequest& stop);

// The same, with nobody told and no stop.
RunSummary run_print_list(const PrintList& list, const std::u16string& document_folder, PrintTarget& target);

}  // namespace batch_print
