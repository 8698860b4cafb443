// print_picture on the test printer: every page is printed for real, rendered and measured.
#include "batch_print/picture_printing.h"

#include <gtest/gtest.h>
#include <windows.h>
#include <objbase.h>
#include <winspool.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "batch_print/core/page_geometry.h"
#include "message_box_answerer.h"
#include "test_printer.h"

namespace {

using batch_print::PageSizeMm;
using test_printer::Rgb;

const wchar_t* const failure_message = L"没有打印机，请选择打印机！ ";
constexpr int render_dpi = 50;

std::wstring picture(const std::string& name) {
    const char* folder = std::getenv("PICTURE_FIXTURES");
    return test_printer::windows_path(std::string(folder ? folder : "") + "/" + name);
}

enum class Mark { Red, Green, Blue, Yellow, Grey, Black, Other };

Mark classify(Rgb p) {
    const auto high = [](int v) { return v > 170; };
    const auto low = [](int v) { return v < 85; };
    if (high(p.r) && low(p.g) && low(p.b)) return Mark::Red;
    if (low(p.r) && high(p.g) && low(p.b)) return Mark::Green;
    if (low(p.r) && low(p.g) && high(p.b)) return Mark::Blue;
    if (high(p.r) && high(p.g) && low(p.b)) return Mark::Yellow;
    const bool neutral = std::abs(p.r - p.g) < 30 && std::abs(p.g - p.b) < 30;
    if (neutral && p.r > 85 && p.r < 170) return Mark::Grey;
    if (neutral && p.r < 50) return Mark::Black;
    return Mark::Other;
}

const char* name(Mark m) {
    switch (m) {
        case Mark::Red: return "red";
        case Mark::Green: return "green";
        case Mark::Blue: return "blue";
        case Mark::Yellow: return "yellow";
        case Mark::Grey: return "grey";
        case Mark::Black: return "black";
        default: return "other";
    }
}

struct PrinterDevice {
    int dpi_x, dpi_y, offset_x, offset_y;
};

PrinterDevice default_printer() {
    wchar_t printer_name[256];
    DWORD size = 256;
    if (!::GetDefaultPrinterW(printer_name, &size)) return {};
    const HDC dc = ::CreateDCW(L"WINSPOOL", printer_name, nullptr, nullptr);
    if (!dc) return {};
    const PrinterDevice device{::GetDeviceCaps(dc, LOGPIXELSX), ::GetDeviceCaps(dc, LOGPIXELSY),
                               ::GetDeviceCaps(dc, PHYSICALOFFSETX), ::GetDeviceCaps(dc, PHYSICALOFFSETY)};
    ::DeleteDC(dc);
    return device;
}

struct PrintCase {
    std::string label;
    std::string file;
    PageSizeMm page;
    batch_print::PictureSize drawn;  // the picture as it should be drawn, after any turn
    Mark top_left, top_right, bottom_left, bottom_right;
};

void PrintTo(const PrintCase& c, std::ostream* os) { *os << c.label; }

class PicturePrinting : public testing::TestWithParam<PrintCase> {
protected:
    static void SetUpTestSuite() { ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED); }
    static void TearDownTestSuite() { ::CoUninitialize(); }

    test_printer::TestPrinter printer;
};

TEST_P(PicturePrinting, PrintsOnePageFittedCentredAndTurnedAsExpected) {
    const PrintCase& c = GetParam();
    const auto before = printer.jobs().size();
    test_support::MessageBoxAnswerer answerer;

    batch_print::print_picture(nullptr, picture(c.file), c.page);

    ASSERT_TRUE(answerer.seen().empty()) << "the failure message was shown";
    const auto jobs = printer.jobs();
    ASSERT_EQ(jobs.size(), before + 1) << "one job per call";
    EXPECT_EQ(jobs.back().title, "图片打印 ");

    // Where the picture must be: the target rectangle in printer dots, from the printer's
    // drawing origin (the printable area's corner), in rendered pixels.
    const PrinterDevice device = default_printer();
    ASSERT_GT(device.dpi_x, 0);
    const auto page = batch_print::PageGeometry::page_size(c.page.width, c.page.height, device.dpi_x, device.dpi_y);
    const auto target = batch_print::PageGeometry::fit(c.drawn, page);
    const auto to_pixels_x = [&](int dots) { return (dots + device.offset_x) * render_dpi / double(device.dpi_x); };
    const auto to_pixels_y = [&](int dots) { return (dots + device.offset_y) * render_dpi / double(device.dpi_y); };
    const double left = to_pixels_x(target.left), right = to_pixels_x(target.right);
    const double top = to_pixels_y(target.top), bottom = to_pixels_y(target.bottom);

    const test_printer::Page rendered = printer.render(jobs.back(), render_dpi);
    const test_printer::Box ink = test_printer::ink_box(rendered, 240);
    const double tolerance = 1.5;  // pixels of the rendering
    // The configured page starts at the drawing origin, inside the paper's margin, so a full
    // A4 target runs past the A4 paper's edge and is cut there.
    EXPECT_NEAR(ink.left, left, tolerance);
    EXPECT_NEAR(ink.top, top, tolerance);
    EXPECT_NEAR(ink.right, std::min<double>(right, rendered.width), tolerance);
    EXPECT_NEAR(ink.bottom, std::min<double>(bottom, rendered.height), tolerance);

    // The corner marks, sampled inside each corner, and the body in the middle.
    const auto sample = [&](double fx, double fy) {
        return classify(rendered.at(static_cast<int>(left + (right - left) * fx), static_cast<int>(top + (bottom - top) * fy)));
    };
    EXPECT_STREQ(name(sample(0.1, 0.1)), name(c.top_left));
    EXPECT_STREQ(name(sample(0.9, 0.1)), name(c.top_right));
    EXPECT_STREQ(name(sample(0.1, 0.9)), name(c.bottom_left));
    EXPECT_STREQ(name(sample(0.9, 0.9)), name(c.bottom_right));
    EXPECT_STREQ(name(sample(0.5, 0.5)), name(Mark::Grey));
}

const PageSizeMm a4{210, 297};
using M = Mark;

INSTANTIATE_TEST_SUITE_P(
    Pictures, PicturePrinting,
    testing::Values(
        // Landscape on a portrait page: turned clockwise, the top-left corner ends top-right.
        PrintCase{"LandscapeTurned", "landscape.jpg", a4, {200, 300}, M::Blue, M::Red, M::Yellow, M::Green},
        PrintCase{"PortraitAsIs", "portrait.jpg", a4, {200, 300}, M::Red, M::Green, M::Blue, M::Yellow},
        PrintCase{"SquareNotTurned", "square.jpg", a4, {200, 200}, M::Red, M::Green, M::Blue, M::Yellow},
        PrintCase{"LandscapePageNotTurned", "landscape.jpg", {200, 100}, {300, 200}, M::Red, M::Green, M::Blue, M::Yellow},
        // Stored on its side with mark 6: upright it is landscape, so it is then turned as above.
        PrintCase{"Mark6UprightThenTurned", "mark6_landscape.jpg", a4, {200, 300}, M::Blue, M::Red, M::Yellow, M::Green},
        // Stored on its side with mark 8: upright it is portrait and prints as it stands.
        PrintCase{"Mark8Upright", "mark8_portrait.jpg", a4, {200, 300}, M::Red, M::Green, M::Blue, M::Yellow},
        // One colour channel, a black mark top-left.
        PrintCase{"Greyscale", "grey.jpg", a4, {200, 300}, M::Black, M::Grey, M::Grey, M::Grey}),
    [](const testing::TestParamInfo<PrintCase>& param_info) { return param_info.param.label; });

class PictureFailures : public testing::TestWithParam<std::string> {
protected:
    static void SetUpTestSuite() { ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED); }
    static void TearDownTestSuite() { ::CoUninitialize(); }
    test_printer::TestPrinter printer;
};

TEST_P(PictureFailures, ShowTheMessageOncePerCallAndPrintNothing) {
    const auto before = printer.jobs().size();
    test_support::MessageBoxAnswerer answerer;

    batch_print::print_picture(nullptr, picture(GetParam()), a4);
    ASSERT_EQ(answerer.seen().size(), 1u);
    batch_print::print_picture(nullptr, picture(GetParam()), a4);  // the next copy tries again

    ASSERT_EQ(answerer.seen().size(), 2u);
    for (const auto& box : answerer.seen()) EXPECT_EQ(box.text, failure_message);
    EXPECT_EQ(printer.jobs().size(), before);
}

INSTANTIATE_TEST_SUITE_P(Files, PictureFailures, testing::Values("not_a_jpeg.jpg", "missing.jpg"),
                         [](const testing::TestParamInfo<std::string>& param_info) {
                             return param_info.param == "missing.jpg" ? std::string("Missing") : std::string("NotAJpeg");
                         });

}  // namespace
