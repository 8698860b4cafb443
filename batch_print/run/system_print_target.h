#pragma once
// The print run's printer side on Windows: Word and Excel through automation, pictures through GDI.
#include <windows.h>

#include <functional>
#include <optional>

#include "batch_print/office/office_printing.h"
#include "batch_print/picture/picture_printing.h"
#include "batch_print/run/core/print_run.h"

namespace batch_print {

class SystemPrintTarget final : public PrintTarget {
public:
    // The Excel instance outlives the run: later runs reuse it until the Office shutdown. The
    // Office calls heed the run's stop and listener while the target lasts.
    SystemPrintTarget(HWND owner, PageSizeMm page, ExcelAutomation& excel,
                      PictureFailureMessage picture_failure = PictureFailureMessage::Shown,
                      OfficeAttention attention = {})
        : owner_(owner), page_(page), excel_(excel), picture_failure_(picture_failure) {
        word_.attend(attention);
        excel_.attend(attention);
    }
    SystemPrintTarget(const SystemPrintTarget&) = delete;
    SystemPrintTarget& operator=(const SystemPrintTarget&) = delete;
    ~SystemPrintTarget() override { excel_.attend({}); }

    void open_word_document(const std::u16string& path) override;
    void print_word_copy() override { word_.print_copy(); }
    void quit_word() noexcept override { word_.quit(); }
    void open_workbook(const std::u16string& path) override;
    void print_out_workbook() override { excel_.print_out_workbook(); }
    std::u16string reason_to_leave_unsaved() override { return excel_.reason_to_leave_unsaved(); }
    void save_workbook() override { excel_.save_workbook(); }
    void close_workbook() override { excel_.close_workbook(); }
    void close_workbook_unsaved() noexcept override { excel_.close_workbook_unsaved(); }
    void begin_picture(const std::u16string& path) override;
    void print_picture_copy() override;
    void end_picture() noexcept override { picture_.reset(); }
    std::u16string document_server() const override { return word_.stand_in_program(); }
    std::u16string workbook_server() const override { return excel_.stand_in_program(); }
    std::u16string document_remarks() const override { return word_.remarks(); }
    std::u16string workbook_remarks() const override { return excel_.remarks(); }

    // A picture that fails calls `show` instead of showing the fixed message itself (the run's
    // thread has the window's thread show it and waits for the answer).
    void show_picture_failure_with(std::function<void()> show) { show_picture_failure_ = std::move(show); }

private:
    bool window_shows_picture_failure() const;

    HWND owner_;
    PageSizeMm page_;
    WordAutomation word_;
    ExcelAutomation& excel_;
    PictureFailureMessage picture_failure_;
    std::function<void()> show_picture_failure_;
    std::optional<PictureCopies> picture_;
};

}  // namespace batch_print
