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

    // One Word document, Copys times; absorbs its own failures.
    virtual void PrintDocX(const std::u16string& FileName, int Copys) = 0;

    // The workbook steps: open in the tool's Excel and bind it, then print out, save, close.
    // Each may raise; the run absorbs it.
    virtual void LoadXls(const std::u16string& SelDocFile) = 0;
    virtual void PrintOutWorkbook() = 0;
    virtual void SaveWorkbook() = 0;
    virtual void CloseWorkbook() = 0;
    // After a failed step, so the workbook is not left open and locked. Never raises.
    virtual void CloseWorkbookWithoutSaving() noexcept = 0;

    // One copy of one picture as its own print job; reports its own failures.
    virtual void PrintJPG(const std::u16string& SouJPGFile) = 0;
};

// A copies field that does not convert raises ConversionError and ends the run at that entry.
void run_print_list(const PrintList& list, const std::u16string& DocPath, PrintTarget& target);

}  // namespace batch_print
