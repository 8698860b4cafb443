#include "print_run.h"

#include "print_entry.h"

namespace batch_print {
namespace {

// Failures are ignored and the run goes on; a workbook left open is closed unsaved.
void print_workbook(const PrintEntry& entry, PrintTarget& target) {
    bool opened = false;
    try {
        target.LoadXls(entry.full_path);
        opened = true;
        for (int copy = 0; copy < entry.copies; ++copy) target.PrintOutWorkbook();
        target.SaveWorkbook();
        opened = false;
        target.CloseWorkbook();
    } catch (...) {
        if (opened) target.CloseWorkbookWithoutSaving();
    }
}

}  // namespace

void run_print_list(const PrintList& list, const std::u16string& DocPath, PrintTarget& target) {
    const size_t count = list.size();
    for (size_t i = 0; i < count; ++i) {
        if (!list[i].checked) continue;
        const PrintEntry entry = ParseEntry(list[i].text, DocPath);
        switch (entry.kind) {
            case EntryKind::WordDoc:
                target.PrintDocX(entry.full_path, entry.copies);
                break;
            case EntryKind::ExcelBook:
                print_workbook(entry, target);
                break;
            case EntryKind::Picture:
                for (int copy = 0; copy < entry.copies; ++copy) target.PrintJPG(entry.full_path);
                break;
            case EntryKind::Other:
                break;
        }
    }
}

}  // namespace batch_print
