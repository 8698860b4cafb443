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

com_ptr<IDispatch> open_workbook_in(IDispatch* excel, const std::wstring& path) {
    const com_ptr<IDispatch> workbooks = win32::get_object_property(excel, L"Workbooks", 0);
    const win32::null_t null = win32::null_value;
    win32::unique_variant opened =
        win32::call_method(workbooks.get(), L"Open",
                           {std::wstring_view(path), null, null, null, null, null, null, null, null, null,
                            null, null, null, 0, 0},
                           {}, 0);
    return opened.get().vt == VT_DISPATCH ? win32::object_of(opened, L"Open") : com_ptr<IDispatch>();
}

}  // namespace

void print_word_document(const std::wstring& path, int copies) noexcept {
    try {
        const com_ptr<IDispatch> word = win32::create_object(L"word.Application");
        try {
            win32::put_property(word.get(), L"AutomationSecurity", kForceDisableMacros);
            const com_ptr<IDispatch> documents = win32::get_object_property(word.get(), L"Documents");
            const com_ptr<IDispatch> document =
                win32::call_object_method(documents.get(), L"open", {com_argument::string_by_reference(path)});
            // Background false: each call returns once the job is spooled, so quit cannot cut it off.
            for (int copy = 0; copy < copies; ++copy)
                win32::call_method(document.get(), L"printout", {}, {{L"Background", false}});
        } catch (...) {
        }
        quit_word(word.get());
    } catch (...) {
    }
}

void ExcelAutomation::open_workbook(const std::wstring& path) {
    if (!application_) {
        com_ptr<IDispatch> excel = win32::create_object(L"Excel.Application");
        try {
            win32::put_property(excel.get(), L"AutomationSecurity", kForceDisableMacros, 0);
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
    const com_ptr<IDispatch> opened = open_workbook_in(application_.get(), path);
    try {
        workbook_ = win32::get_object_property(application_.get(), L"ActiveWorkbook", 0);
    } catch (...) {
        if (opened) close_unsaved(opened.get());
        throw;
    }
}

IDispatch* ExcelAutomation::bound_workbook() const {
    if (!workbook_) throw std::logic_error("no workbook is bound");
    return workbook_.get();
}

void ExcelAutomation::print_out_workbook() {
    // From, To, Copies, Preview, ActivePrinter, PrintToFile, Collate, PrToFileName: all left out.
    win32::call_method(bound_workbook(), L"PrintOut",
                       {omitted, omitted, omitted, omitted, omitted, omitted, omitted, omitted}, {}, 0);
}

void ExcelAutomation::save_workbook() { win32::call_method(bound_workbook(), L"Save", {}, {}, 0); }

void ExcelAutomation::close_workbook() {
    // SaveChanges, Filename, RouteWorkbook: left out.
    win32::call_method(bound_workbook(), L"Close", {omitted, omitted, omitted}, {}, 0);
}

void ExcelAutomation::close_workbook_unsaved() noexcept {
    if (workbook_) close_unsaved(workbook_.get());
}

void ExcelAutomation::Quit() noexcept {
    workbook_.reset();
    if (!application_) return;
    try {
        win32::call_method(application_.get(), L"Quit", {}, {}, 0);
    } catch (...) {
    }
    application_.reset();
}

void quit_running_word() noexcept {
    try {
        const com_ptr<IDispatch> word = win32::get_running_object(L"Word.Application");
        // SaveChanges, OriginalFormat, RouteDocument: left out.
        if (word) win32::call_method(word.get(), L"Quit", {omitted, omitted, omitted});
    } catch (...) {
    }
}

}  // namespace batch_print
