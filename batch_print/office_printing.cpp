/*
 * Drives Word and Excel through late-bound COM calls. Word gets a fresh instance per document,
 * started by open_document and ended by quit; Excel is started for the first workbook and reused
 * until Quit. An open step binds the document or workbook that the later print, save and close
 * steps act on, so it has to come first. Failures in those steps surface as PrintFailure, while
 * the quit and unsaved-close paths swallow theirs.
 */
#include "office_printing.h"

#include <stdexcept>

#include "batch_print/core/print_failure.h"
#include "win32/com_dispatch.h"
#include "win32/com_error.h"
#include "win32/wide.h"

namespace batch_print {
namespace {

using win32::com_argument;
using win32::com_ptr;
using win32::omitted;

// A step of Office's raises PrintFailure with Office's own words for what went wrong.
template <typename Step>
auto office_step(Step step) {
    try {
        return step();
    } catch (const win32::com_error& error) {
        throw PrintFailure(win32::u16(error.reason()));
    } catch (const std::exception& error) {
        // Also covers the logic_error thrown when nothing is open, so callers see that as a
        // PrintFailure too.
        throw PrintFailure(win32::u16(win32::from_utf8(error.what())));
    }
}

// The Open call opened a workbook but the step after it failed: close it unsaved.
void close_unsaved(IDispatch* workbook) noexcept {
    // Runs while another failure is being handled, so an exception from Close must not replace it
    // or leave this noexcept function.
    try {
        win32::call_method(workbook, L"Close", {false}, {}, 0);
    } catch (...) {
    }
}

com_ptr<IDispatch> open_workbook_in(IDispatch* excel, const std::wstring& path) {
    const com_ptr<IDispatch> workbooks = win32::get_object_property(excel, L"Workbooks", 0);
    const win32::null_t null = win32::null_value;
    // Arguments are positional: the path, twelve nulls, then two zeros. Dropping one shifts the
    // meaning of those after it.
    win32::unique_variant opened =
        win32::call_method(workbooks.get(), L"Open",
                           {std::wstring_view(path), null, null, null, null, null, null, null, null, null,
                            null, null, null, 0, 0},
                           {}, 0);
    // An empty pointer means Open returned no object; the caller then has nothing to close if its
    // next step fails.
    return opened.get().vt == VT_DISPATCH ? win32::object_of(opened, L"Open") : com_ptr<IDispatch>();
}

}  // namespace

void WordAutomation::open_document(const std::wstring& path) {
    // Ends the Word of an earlier document first; overwriting application_ would release it
    // without telling it to quit.
    quit();
    office_step([&] {
        application_ = win32::create_object(L"word.Application");
        // Has to precede the open call, because the setting governs files opened after it.
        win32::put_property(application_.get(), L"AutomationSecurity", kForceDisableMacros);
        const com_ptr<IDispatch> documents = win32::get_object_property(application_.get(), L"Documents");
        document_ = win32::call_object_method(documents.get(), L"open", {com_argument::string_by_reference(path)});
    });
}

void WordAutomation::print_copy() {
    office_step([&] {
        if (!document_) throw std::logic_error("no document is open");
        win32::call_method(document_.get(), L"printout", {}, {{L"Background", false}});
    });
}

void WordAutomation::quit() noexcept {
    // The document reference goes before the application is told to quit. Calling this again is
    // harmless, since application_ is empty by then.
    document_.reset();
    if (!application_) return;
    try {
        win32::call_method(application_.get(), L"quit");
    } catch (...) {
    }
    application_.reset();
}

void ExcelAutomation::open_workbook(const std::wstring& path) {
    office_step([&] {
        if (!application_) {
            // Held in a local until macros are off; after a failure application_ stays empty and
            // the next workbook starts a new Excel.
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
            // The active workbook is what gets bound; the object returned by Open serves only to
            // close the file if this lookup fails.
            workbook_ = win32::get_object_property(application_.get(), L"ActiveWorkbook", 0);
        } catch (...) {
            if (opened) close_unsaved(opened.get());
            throw;
        }
    });
}

// The pointer is borrowed: workbook_ keeps the reference, so callers must not release it.
IDispatch* ExcelAutomation::bound_workbook() const {
    if (!workbook_) throw std::logic_error("no workbook is bound");
    return workbook_.get();
}

void ExcelAutomation::print_out_workbook() {
    // From, To, Copies, Preview, ActivePrinter, PrintToFile, Collate, PrToFileName: all left out.
    office_step([&] {
        win32::call_method(bound_workbook(), L"PrintOut",
                           {omitted, omitted, omitted, omitted, omitted, omitted, omitted, omitted}, {}, 0);
    });
}

void ExcelAutomation::save_workbook() {
    office_step([&] { win32::call_method(bound_workbook(), L"Save", {}, {}, 0); });
}

void ExcelAutomation::close_workbook() {
    // SaveChanges, Filename, RouteWorkbook: left out.
    office_step([&] { win32::call_method(bound_workbook(), L"Close", {omitted, omitted, omitted}, {}, 0); });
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
        // Attaches to a Word that is already running instead of creating one.
        const com_ptr<IDispatch> word = win32::get_running_object(L"Word.Application");
        // SaveChanges, OriginalFormat, RouteDocument: left out.
        if (word) win32::call_method(word.get(), L"Quit", {omitted, omitted, omitted});
    } catch (...) {
    }
}

}  // namespace batch_print
