#include "office_printing.h"

#include <stdexcept>

#include "win32/com_dispatch.h"

namespace batch_print {
namespace {

using win32::com_argument;
using win32::com_ptr;
using win32::omitted;

// Word quit in the same way whether the document printed or not, so none stays behind.
void quit_word(IDispatch* word) noexcept {
    try {
        win32::call_method(word, L"quit");
    } catch (...) {
    }
}

// The Open call opened a workbook but the step after it failed: close it unsaved.
void close_unsaved(IDispatch* workbook) noexcept {
    try {
        win32::call_method(workbook, L"Close", {false}, {}, 0);
    } catch (...) {
    }
}

com_ptr<IDispatch> open_workbook(IDispatch* excel, const std::wstring& SelDocFile) {
    const com_ptr<IDispatch> workbooks = win32::get_object_property(excel, L"Workbooks", 0);
    const win32::null_t null = win32::null_value;
    win32::unique_variant opened =
        win32::call_method(workbooks.get(), L"Open",
                           {std::wstring_view(SelDocFile), null, null, null, null, null, null, null, null, null,
                            null, null, null, 0, 0},
                           {}, 0);
    return opened.get().vt == VT_DISPATCH ? win32::object_of(opened, L"Open") : com_ptr<IDispatch>();
}

}  // namespace

void PrintDocX(const std::wstring& FileName, int Copys) noexcept {
    try {
        const com_ptr<IDispatch> word = win32::create_object(L"word.Application");
        try {
            win32::put_property(word.get(), L"AutomationSecurity", ForceDisableMacros);
            const com_ptr<IDispatch> documents = win32::get_object_property(word.get(), L"Documents");
            const com_ptr<IDispatch> document =
                win32::call_object_method(documents.get(), L"open", {com_argument::string_by_reference(FileName)});
            // Background false: each call returns once the job is spooled, so quit cannot cut it off.
            for (int copy = 0; copy < Copys; ++copy)
                win32::call_method(document.get(), L"printout", {}, {{L"Background", false}});
        } catch (...) {
        }
        quit_word(word.get());
    } catch (...) {
    }
}

void ExcelAutomation::LoadXls(const std::wstring& SelDocFile) {
    if (!application_) {
        com_ptr<IDispatch> excel = win32::create_object(L"Excel.Application");
        try {
            win32::put_property(excel.get(), L"AutomationSecurity", ForceDisableMacros, 0);
        } catch (...) {
            // Not kept: an Excel that would run a workbook's macros opens nothing.
            try {
                win32::call_method(excel.get(), L"Quit", {}, {}, 0);
            } catch (...) {
            }
            throw;
        }
        application_ = std::move(excel);
    }
    const com_ptr<IDispatch> opened = open_workbook(application_.get(), SelDocFile);
    try {
        ExcelWorkbook1 = win32::get_object_property(application_.get(), L"ActiveWorkbook", 0);
    } catch (...) {
        if (opened) close_unsaved(opened.get());
        throw;
    }
}

IDispatch* ExcelAutomation::bound_workbook() const {
    if (!ExcelWorkbook1) throw std::logic_error("no workbook is bound");
    return ExcelWorkbook1.get();
}

void ExcelAutomation::PrintOutWorkbook() {
    // From, To, Copies, Preview, ActivePrinter, PrintToFile, Collate, PrToFileName: all left out.
    win32::call_method(bound_workbook(), L"PrintOut",
                       {omitted, omitted, omitted, omitted, omitted, omitted, omitted, omitted}, {}, 0);
}

void ExcelAutomation::SaveWorkbook() { win32::call_method(bound_workbook(), L"Save", {}, {}, 0); }

void ExcelAutomation::CloseWorkbook() {
    // SaveChanges, Filename, RouteWorkbook: left out.
    win32::call_method(bound_workbook(), L"Close", {omitted, omitted, omitted}, {}, 0);
}

void ExcelAutomation::CloseWorkbookWithoutSaving() noexcept {
    if (ExcelWorkbook1) close_unsaved(ExcelWorkbook1.get());
}

void ExcelAutomation::Quit() noexcept {
    ExcelWorkbook1.reset();
    if (!application_) return;
    try {
        win32::call_method(application_.get(), L"Quit", {}, {}, 0);
    } catch (...) {
    }
    application_.reset();
}

void QuitRunningWord() noexcept {
    try {
        const com_ptr<IDispatch> word = win32::get_running_object(L"Word.Application");
        // SaveChanges, OriginalFormat, RouteDocument: left out.
        if (word) win32::call_method(word.get(), L"Quit", {omitted, omitted, omitted});
    } catch (...) {
    }
}

}  // namespace batch_print
