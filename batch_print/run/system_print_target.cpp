/*
 * Widens the paths and hands files to Word, Excel or the picture printing, where a callback may
 * announce the failure.
 */
#include "batch_print/run/system_print_target.h"

#include "win32/wide.h"

namespace batch_print {

void SystemPrintTarget::open_word_document(const std::u16string& path) { word_.open_document(win32::wide(path)); }

void SystemPrintTarget::open_workbook(const std::u16string& path) { excel_.open_workbook(win32::wide(path)); }

void SystemPrintTarget::print_picture(const std::u16string& path) {
    if (!show_picture_failure_ || picture_failure_ == PictureFailureMessage::NotShown) {
        batch_print::print_picture(owner_, win32::wide(path), page_, picture_failure_);
        return;
    }
    try {
        // NotShown leaves the announcing to the callback, so the user is told once, before the
        // exception goes on.
        batch_print::print_picture(owner_, win32::wide(path), page_, PictureFailureMessage::NotShown);
    } catch (const PrintFailure&) {
        show_picture_failure_();
        throw;
    }
}

}  // namespace batch_print
