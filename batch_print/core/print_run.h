#pragma once
// The print run: walks the checked entries of the print list once, top to bottom, and hands
// each to the printer side by its kind and copies.
#include <string>

#include "print_list.h"

namespace batch_print {

// What the run needs from the Windows side: Office automation and picture printing.
class PrintTarget {
public:
    virtual ~PrintTarget() = default;

    // One Word document, copies times; absorbs its own failures.
    virtual void print_word_document(const std::u16string& path, int copies) = 0;

    // The workbook steps: open in the tool's Excel and bind it, then print out, save, close.
    // Each may raise; the run absorbs it.
    virtual void open_workbook(const std::u16string& path) = 0;
    virtual void print_out_workbook() = 0;
    virtual void save_workbook() = 0;
    virtual void close_workbook() = 0;
    // After a failed step, so the workbook is not left open and locked. Never raises.
    virtual void close_workbook_unsaved() noexcept = 0;

    // One copy of one picture as its own print job; reports its own failures.
    virtual void print_picture(const std::u16string& path) = 0;
};

// A copies field that does not convert raises ConversionError and ends the run at that entry.
void run_print_list(const PrintList& list, const std::u16string& document_folder, PrintTarget& target);

}  // namespace batch_print
