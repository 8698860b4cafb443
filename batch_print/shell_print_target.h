#pragma once
// The print run's printer side on Windows: Word and Excel through automation, pictures through GDI.
#include <windows.h>

#include "batch_print/core/print_run.h"
#include "batch_print/office_printing.h"
#include "batch_print/picture_printing.h"

namespace batch_print {

class ShellPrintTarget final : public PrintTarget {
public:
    // The Excel instance outlives the run: later runs reuse it until the Office shutdown.
    ShellPrintTarget(HWND owner, PageSizeMm page, ExcelAutomation& excel)
        : owner_(owner), page_(page), excel_(excel) {}

    void PrintDocX(const std::u16string& FileName, int Copys) override;
    void LoadXls(const std::u16string& SelDocFile) override;
    void PrintOutWorkbook() override { excel_.PrintOutWorkbook(); }
    void SaveWorkbook() override { excel_.SaveWorkbook(); }
    void CloseWorkbook() override { excel_.CloseWorkbook(); }
    void CloseWorkbookWithoutSaving() noexcept override { excel_.CloseWorkbookWithoutSaving(); }
    void PrintJPG(const std::u16string& SouJPGFile) override;

private:
    HWND owner_;
    PageSizeMm page_;
    ExcelAutomation& excel_;
};

}  // namespace batch_print
