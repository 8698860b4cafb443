// PictureCopies on the test printer: every page is printed for real, rendered and measured.
#include "batch_print/picture/picture_printing.h"

#include <gtest/gtest.h>
#include <windows.h>
#include <objbase.h>
#include <winspool.h>
#include <psapi.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <ostream>
#include <string>

#include "batch_print/picture/core/page_geometry.h"
#include "batch_print/run/core/print_failure.h"
#include "message_box_answerer.h"
#include "scratch_folder.h"
#include "test_printer.h"
#include "win32/unique_handle.h"

namespace {

using batch_print::PageSizeMm;
using test_printer::Colour;
using test_printer::Rgb;

const wchar_t* const failure_message = L"没有打印机，请选择打印机！ ";
constexpr int render_dpi = 50;

std::wstring picture(const std::string& name) {
    const char* folder = std::getenv("PICTURE_FIXTURES");
    return test_printer::windows_path(std::string(folder ? folder : "") + "/" + name);
}

// What the default printer's device context says of its paper, as the picture printing reads it.
batch_print::PrinterSheet default_printer_sheet() {
    wchar_t printer_name[256];
    DWORD size = 256;
    if (!::GetDefaultPrinterW(printer_name, &size)) return {};
    const win32::unique_hdc dc(::CreateDCW(L"WINSPOOL", printer_name, nullptr, nullptr));
    return dc ? batch_print::printer_sheet(dc.get()) : batch_print::PrinterSheet{};
}

// Where a picture drawn as `drawn` (after any turn) must lie on the sheet, in printer dots.
batch_print::DotRect expected_on_sheet(const batch_print::PrinterSheet& printer, PageSizeMm mm,
                                       batch_print::PictureSize drawn) {
    using batch_print::PageGeometry;
    const auto page = PageGeometry::page_size(mm.width, mm.height, printer.dpi.across, printer.dpi.down);
    return PageGeometry::fit(drawn, page, printer.dpi, PageGeometry::printable_part(page, printer));
}

// Every suite here prints on the test printer from a COM apartment of the test's thread.
template <class Base = testing::Test>
class OnTestPrinter : public Base {
protected:
    static void SetUpTestSuite() { ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED); }
    static void TearDownTestSuite() { ::CoUninitialize(); }

    test_printer::TestPrinter printer;
};

class PictureQuality : public OnTestPrinter<> {};

struct PrintCase {
    std::string label;
    std::string file;
    PageSizeMm page;
    batch_print::PictureSize drawn;  // the picture as it should be drawn, after any turn
    Colour top_left, top_right, bottom_left, bottom_right;
};

void PrintTo(const PrintCase& c, std::ostream* os) { *os << c.label; }

class PicturePrinting : public OnTestPrinter<testing::TestWithParam<PrintCase>> {};

TEST_P(PicturePrinting, PrintsOnePageFittedCentredAndTurnedAsExpected) {
    const PrintCase& c = GetParam();
    const auto before = printer.jobs().size();
    test_support::MessageBoxAnswerer answerer;

    batch_print::PictureCopies(nullptr, picture(c.file), c.page).print_copy();

    ASSERT_TRUE(answerer.seen().empty()) << "the failure message was shown";
    const auto jobs = printer.jobs();
    ASSERT_EQ(jobs.size(), before + 1) << "one job per call";
    EXPECT_EQ(jobs.back().title, "图片打印 ");

    // Where the picture must be on the sheet, in rendered pixels: the page that the queue
    // received is the whole sheet, its corner the sheet's.
    const batch_print::PrinterSheet sheet = default_printer_sheet();
    ASSERT_GT(sheet.dpi.across, 0);
    ASSERT_GT(sheet.printable_left, 0) << "the test printer has margins";
    const batch_print::DotRect target = expected_on_sheet(sheet, c.page, c.drawn);
    const auto to_pixels_x = [&](int dots) { return dots * render_dpi / double(sheet.dpi.across); };
    const auto to_pixels_y = [&](int dots) { return dots * render_dpi / double(sheet.dpi.down); };
    const double left = to_pixels_x(target.left), right = to_pixels_x(target.right);
    const double top = to_pixels_y(target.top), bottom = to_pixels_y(target.bottom);

    const test_printer::Page rendered = printer.render(jobs.back(), render_dpi);
    const test_printer::Box ink = test_printer::ink_box(rendered, 240);
    const double tolerance = 1.5;  // pixels of the rendering
    EXPECT_NEAR(ink.left, left, tolerance);
    EXPECT_NEAR(ink.top, top, tolerance);
    EXPECT_NEAR(ink.right, right, tolerance);
    EXPECT_NEAR(ink.bottom, bottom, tolerance);

    // The corner marks, sampled inside each corner, and the body in the middle.
    const auto sample = [&](double fx, double fy) {
        return classify(
            rendered.at(static_cast<int>(left + (right - left) * fx), static_cast<int>(top + (bottom - top) * fy)));
    };
    EXPECT_STREQ(name(sample(0.1, 0.1)), name(c.top_left));
    EXPECT_STREQ(name(sample(0.9, 0.1)), name(c.top_right));
    EXPECT_STREQ(name(sample(0.1, 0.9)), name(c.bottom_left));
    EXPECT_STREQ(name(sample(0.9, 0.9)), name(c.bottom_right));
    EXPECT_STREQ(name(sample(0.5, 0.5)), name(Colour::Grey));
}

const PageSizeMm a4{210, 297};
using M = Colour;

INSTANTIATE_TEST_SUITE_P(
    Pictures, PicturePrinting,
    testing::Values(
        // Landscape on a portrait page: turned clockwise, the top-left corner ends top-right.
        PrintCase{"LandscapeTurned", "landscape.jpg", a4, {200, 300}, M::Blue, M::Red, M::Yellow, M::Green},
        PrintCase{"PortraitAsIs", "portrait.jpg", a4, {200, 300}, M::Red, M::Green, M::Blue, M::Yellow},
        PrintCase{"SquareNotTurned", "square.jpg", a4, {200, 200}, M::Red, M::Green, M::Blue, M::Yellow},
        PrintCase{
            "LandscapePageNotTurned", "landscape.jpg", {200, 100}, {300, 200}, M::Red, M::Green, M::Blue, M::Yellow},
        // Stored on its side with mark 6: upright it is landscape, so it is then turned as above.
        PrintCase{
            "Mark6UprightThenTurned", "mark6_landscape.jpg", a4, {200, 300}, M::Blue, M::Red, M::Yellow, M::Green},
        // Stored on its side with mark 8: upright it is portrait and prints as it stands.
        PrintCase{"Mark8Upright", "mark8_portrait.jpg", a4, {200, 300}, M::Red, M::Green, M::Blue, M::Yellow},
        // One colour channel, a black mark top-left.
        PrintCase{"Greyscale", "grey.jpg", a4, {200, 300}, M::Black, M::Grey, M::Grey, M::Grey},
        // Larger than their rectangles: scaled down to the printer's pixels, then turned.
        PrintCase{
            "LargeScaledThenTurned", "large_landscape.jpg", a4, {2400, 3600}, M::Blue, M::Red, M::Yellow, M::Green},
        PrintCase{"LargeMark6ScaledThenTurned",
                  "large_mark6_landscape.jpg",
                  a4,
                  {2400, 3600},
                  M::Blue,
                  M::Red,
                  M::Yellow,
                  M::Green},
        PrintCase{"LargeOnLandscapePage",
                  "large_landscape.jpg",
                  {200, 100},
                  {3600, 2400},
                  M::Red,
                  M::Green,
                  M::Blue,
                  M::Yellow},
        PrintCase{"LargeGreyscale", "large_grey.jpg", a4, {2400, 3600}, M::Black, M::Grey, M::Grey, M::Grey}),
    [](const testing::TestParamInfo<PrintCase>& param_info) { return param_info.param.label; });

// The page of a picture larger than its rectangle carries the printer's pixels: the picture is
// scaled to the rectangle and drawn one to one. On a smooth photo the printed page, rendered at
// the printer's resolution, matches a high-quality downscale of the photo (ImageMagick's, turned
// as the page turns it) to the same size.
TEST_F(PictureQuality, SmoothPhotoMatchesAHighQualityDownscaleAtThePrintersResolution) {
    const auto before = printer.jobs().size();
    test_support::MessageBoxAnswerer answerer;
    batch_print::PictureRoute route;

    batch_print::PictureCopies(nullptr, picture("smooth_landscape.jpg"), a4).print_copy(&route);

    ASSERT_TRUE(answerer.seen().empty()) << "the failure message was shown";
    const auto jobs = printer.jobs();
    ASSERT_EQ(jobs.size(), before + 1);
    const batch_print::PrinterSheet sheet = default_printer_sheet();
    ASSERT_GT(sheet.dpi.across, 0);
    // 4800 by 3200, turned for the portrait page.
    const batch_print::DotRect target = expected_on_sheet(sheet, a4, {3200, 4800});
    const int width = target.right - target.left, height = target.bottom - target.top;
    EXPECT_TRUE(route.banded);
    EXPECT_EQ(route.sent_width, width);
    EXPECT_EQ(route.sent_height, height);

    const test_printer::Page rendered = printer.render(jobs.back(), sheet.dpi.across);
    const char* fixtures = std::getenv("PICTURE_FIXTURES");
    ASSERT_NE(fixtures, nullptr);
    const std::string folder = fixtures;
    const std::string reference_file =
        folder + "/smooth-reference-" + std::to_string(width) + "x" + std::to_string(height) + ".ppm";
    test_printer::run_unix_command("convert '" + folder + "/smooth_landscape.jpg' -rotate 90 -filter Lanczos -resize " +
                                       std::to_string(width) + "x" + std::to_string(height) +
                                       "! -depth 8 'ppm:" + reference_file + "'; echo >'" + reference_file + ".done'",
                                   test_printer::windows_path(reference_file + ".done"), std::chrono::seconds(120));
    const test_printer::Page reference = test_printer::read_ppm_file(test_printer::windows_path(reference_file), 0);
    ASSERT_EQ(reference.width, width);
    ASSERT_EQ(reference.height, height);

    // Every pixel of the rectangle on the paper, a two-pixel frame left aside for the rendering's
    // edges.
    const int origin_x = target.left, origin_y = target.top;
    double squares = 0;
    std::size_t samples = 0;
    for (int y = 2; y < height - 2 && origin_y + y < rendered.height; ++y)
        for (int x = 2; x < width - 2 && origin_x + x < rendered.width; ++x) {
            const Rgb printed = rendered.at(origin_x + x, origin_y + y), wanted = reference.at(x, y);
            const int differences[] = {printed.r - wanted.r, printed.g - wanted.g, printed.b - wanted.b};
            for (const int difference : differences) squares += difference * difference;
            samples += 3;
        }
    ASSERT_GT(samples, std::size_t{3} * width * height / 2);
    const double psnr = 10 * std::log10(255.0 * 255.0 / std::max(squares / samples, 1e-9));
    std::printf("PSNR of the printed page against the reference downscale: %.1f dB\n", psnr);
    EXPECT_GE(psnr, 35.0);
}

struct FailureCase {
    std::string label;
    std::string file;
    std::u16string reason;
};

void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.label; }

// The most memory the process has had in use so far (Wine does not count large blocks as
// committed).
std::size_t peak_working_set_bytes() {
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof counters;
    if (!::GetProcessMemoryInfo(::GetCurrentProcess(), &counters, sizeof counters)) return 0;
    return counters.PeakWorkingSetSize;
}

// The reason of the PrintFailure that one copy throws, nothing when it throws none.
std::optional<std::u16string> failure_reason(const std::string& file) {
    try {
        batch_print::PictureCopies(nullptr, picture(file), a4).print_copy();
    } catch (const batch_print::PrintFailure& failure) {
        return failure.reason();
    }
    return std::nullopt;
}

class PictureFailures : public OnTestPrinter<testing::TestWithParam<FailureCase>> {};

TEST_P(PictureFailures, ShowTheMessageOncePerCallThrowTheReasonAndPrintNothing) {
    const FailureCase& c = GetParam();
    const auto before = printer.jobs().size();
    const std::size_t peak_before = peak_working_set_bytes();
    test_support::MessageBoxAnswerer answerer;

    EXPECT_EQ(failure_reason(c.file), c.reason);
    ASSERT_EQ(answerer.seen().size(), 1u);
    EXPECT_EQ(failure_reason(c.file), c.reason);  // the next copy tries again

    ASSERT_EQ(answerer.seen().size(), 2u);
    for (const auto& box : answerer.seen()) EXPECT_EQ(box.text, failure_message);
    EXPECT_EQ(printer.jobs().size(), before);
    // Refused before decoding: the 65000 by 65000 header alone would take gigabytes.
    EXPECT_LT(peak_working_set_bytes() - peak_before, std::size_t{64} << 20);
}

INSTANTIATE_TEST_SUITE_P(Files, PictureFailures,
                         testing::Values(FailureCase{"NotAJpeg", "not_a_jpeg.jpg", u"不是 JPEG 图片"},
                                         FailureCase{"Missing", "missing.jpg", u"文件不存在"},
                                         FailureCase{"NoFrameHeader", "no_frame_header.jpg", u"不是 JPEG 图片"},
                                         FailureCase{"HugeHeader", "huge_header.jpg", u"图片太大：65000 x 65000 像素"}),
                         [](const testing::TestParamInfo<FailureCase>& param_info) { return param_info.param.label; });

class UnattendedPictureFailure : public OnTestPrinter<> {};

TEST_F(UnattendedPictureFailure, AsksNothingAndThrowsTheReason) {
    test_support::MessageBoxAnswerer answerer;
    std::optional<std::u16string> reason;
    try {
        batch_print::PictureCopies(nullptr, picture("missing.jpg"), a4, batch_print::PictureFailureMessage::NotShown)
            .print_copy();
    } catch (const batch_print::PrintFailure& failure) {
        reason = failure.reason();
    }
    EXPECT_EQ(reason, u"文件不存在");
    EXPECT_TRUE(answerer.seen().empty()) << "the failure message was shown";
}

class PictureCopiesOfOneEntry : public OnTestPrinter<> {
protected:
    // A copy of a fixture picture that the test may take away.
    std::wstring own_picture(const std::string& fixture) {
        const std::wstring file = scratch_.file(L"picture-copies.jpg");
        if (!fixture.empty()) {
            EXPECT_TRUE(::CopyFileW(picture(fixture).c_str(), file.c_str(), FALSE));
        }
        return file;
    }

    static std::uintmax_t bytes_of(const test_printer::Job& job) {
        WIN32_FILE_ATTRIBUTE_DATA data{};
        if (!::GetFileAttributesExW(job.file.c_str(), GetFileExInfoStandard, &data)) return 0;
        return (static_cast<std::uintmax_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    }

private:
    test_support::ScratchFolder scratch_;
};

// The file is read for the first copy only: taken away after it, the next copies still print.
TEST_F(PictureCopiesOfOneEntry, AreDecodedOnceAndEachPrintedAsAJobOfItsOwn) {
    const std::wstring file = own_picture("large_landscape.jpg");
    const auto before = printer.jobs().size();
    test_support::MessageBoxAnswerer answerer;

    batch_print::PictureCopies copies(nullptr, file, a4);
    copies.print_copy();
    ASSERT_TRUE(::DeleteFileW(file.c_str()));
    copies.print_copy();
    copies.print_copy();

    EXPECT_TRUE(answerer.seen().empty()) << "the failure message was shown";
    const auto jobs = printer.jobs();
    ASSERT_EQ(jobs.size(), before + 3) << "one job per copy";
    for (std::size_t i = before; i < jobs.size(); ++i) {
        EXPECT_EQ(jobs[i].title, "图片打印 ");
        EXPECT_EQ(bytes_of(jobs[i]), bytes_of(jobs[before])) << "copy " << i - before + 1;
    }
}

// A copy that fails before the picture was decoded leaves the decoding to the next copy.
TEST_F(PictureCopiesOfOneEntry, AFailedCopyShowsTheMessageAndTheNextTriesAgain) {
    const std::wstring file = own_picture("");
    const auto before = printer.jobs().size();
    test_support::MessageBoxAnswerer answerer;

    batch_print::PictureCopies copies(nullptr, file, a4);
    EXPECT_THROW(copies.print_copy(), batch_print::PrintFailure);
    ASSERT_EQ(answerer.seen().size(), 1u);
    ASSERT_TRUE(::CopyFileW(picture("landscape.jpg").c_str(), file.c_str(), FALSE));
    copies.print_copy();

    EXPECT_EQ(answerer.seen().size(), 1u);
    EXPECT_EQ(printer.jobs().size(), before + 1);
}

}  // namespace
