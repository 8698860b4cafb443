/*
 * Hands the print run's paths to Word, Excel and the picture copies as wide strings, and sees that
 * a failed picture's message has one place to appear.
 */
#include "batch_print/run/system_print_target.h"

#include "win32/wide.h"

namespace batch_print {

void SystemPrintTarget::open_word_document(const std::u16string& path) { word_.open_document(win32::wide(path)); }

void SystemPrintTarget::open_workbook(const std::u16string& path) { excel_.open_workbook(win32::wide(path)); }

// Where the window's thread shows the failure message, the copies show none themselves.
bool SystemPrintTarget::window_shows_picture_failure() const {
    return picture_failure_ == PictureFailureMessage::Shown && show_picture_failure_;
}

void SystemPrintTarget::begin_picture(const std::u16string& path) {
    // The choice is fixed here, so show_picture_failure_with() has to come before begin_picture();
    // print_picture_copy() needs the picture_ made here.
    picture_.emplace(owner_, win32::wide(path), page_,
                     window_shows_picture_failure() ? PictureFailureMessage::NotShown : picture_failure_);
}

void SystemPrintTarget::print_picture_copy() {
    try {
        picture_->print_copy();
    } catch (const PrintFailure&) {
        if (window_shows_picture_failure()) show_picture_failure_();
        throw;
    }
}

}  // namespace batch_print
