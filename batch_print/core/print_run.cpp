/*
 * Walks the print list and sends each checked entry to the printer side by its kind, repeating
 * workbook and picture calls once per copy.
 */
#include "print_run.h"

#include "print_entry.h"

namespace batch_print {
namespace {

// Failures are ignored and the run goes on; a workbook left open is closed unsaved.
void print_workbook(const PrintEntry& entry, PrintTarget& target) {
    bool opened = false;
    try {
        target.open_workbook(entry.full_path);
        opened = true;
        for (int copy = 0; copy < entry.copies; ++copy) target.print_out_workbook();
        target.save_workbook();
        // Cleared before the close, so a close that raises is not followed by a second one. A
        // failed print or save still finds it set, and a failed open never sets it.
        opened = false;
        target.close_workbook();
    } catch (...) {
        if (opened) target.close_workbook_unsaved();
    }
}

}  // namespace

void run_print_list(const PrintList& list, const std::u16string& document_folder, PrintTarget& target) {
    const size_t count = list.size();
    for (size_t i = 0; i < count; ++i) {
        // Skipped before parsing, so a bad copies field in an unchecked entry cannot end the run.
        if (!list[i].checked) continue;
        const PrintEntry entry = parse_entry(list[i].text, document_folder);
        switch (entry.kind) {
            case EntryKind::WordDoc:
                target.print_word_document(entry.full_path, entry.copies);
                break;
            case EntryKind::ExcelBook:
                print_workbook(entry, target);
                break;
            case EntryKind::Picture:
                for (int copy = 0; copy < entry.copies; ++copy) target.print_picture(entry.full_path);
                break;
            case EntryKind::Other:
                break;
        }
    }
}

}  // namespace batch_print
