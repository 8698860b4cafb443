#pragma once
// What the window shows of a print run as it goes, and what the run record keeps of it: the
// progress text and bar, the taskbar button, the entry being printed, an outcome per entry and
// the summary at the end; in an automatic run also the notification icon's tip and notice.
//
// It is told on the printing thread: it writes the record there, and hands what the window shows
// to `show`, which runs it on the window's thread.
#include <windows.h>

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "batch_print/office/office_printing.h"
#include "batch_print/run/core/print_run.h"
#include "batch_print/run/run_record_writer.h"
#include "batch_print/ui/check_list.h"
#include "batch_print/ui/core/notification_texts.h"
#include "batch_print/ui/notification_icon.h"
#include "batch_print/ui/run_progress_panel.h"
#include "batch_print/ui/taskbar_progress.h"

namespace batch_print {

// "等待 Word 响应…"
std::wstring waiting_text(std::wstring_view program);

class RunView final : public RunObserver, public OfficeWaitListener {
public:
    struct Parts {
        HWND window;
        CheckList& list_view;
        RunProgressPanel& progress;
        TaskbarProgress& taskbar;
        RunRecordWriter& record;
        NotificationIcon& icon;
    };
    using Show = std::function<void(std::function<void()>)>;
    RunView(Parts parts, Show show, const PrintList& list, std::u16string document_folder, bool automatic)
        : parts_(parts),
          show_(std::move(show)),
          list_(list),
          document_folder_(std::move(document_folder)),
          automatic_(automatic) {}

    void run_started(std::size_t entries_to_print) override;
    void entry_started(std::size_t list_index, std::size_t ordinal, std::size_t entries_to_print) override;
    void entry_finished(std::size_t list_index, const EntryOutcome& outcome) override;
    void run_ended(const RunSummary& summary) override;

    // A call to Word or Excel has not returned for a while: the progress text says which one
    // until the next entry starts.
    void waiting_for(const wchar_t* program) override;
    // An error ended the run: the record keeps its text.
    void run_failed(std::u16string_view error) noexcept;

private:
    // The entry's file as the run prints it; its text as it is when its copies do not convert.
    std::u16string full_path(std::size_t list_index) const;
    void record_entry(std::size_t list_index, std::u16string_view outcome, std::u16string_view note) noexcept;
    void note_unprinted(std::size_t list_index, std::u16string_view outcome) noexcept;

    Parts parts_;
    Show show_;
    const PrintList& list_;
    std::u16string document_folder_;
    bool automatic_;
    std::size_t entries_to_print_ = 0;
    std::size_t entries_finished_ = 0;
    std::vector<UnprintedEntry> unprinted_;
};

}  // namespace batch_print
