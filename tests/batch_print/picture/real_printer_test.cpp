// Pictures printed through print queues made from real printers' PPDs. Each page is rendered as
// the queue received it, which is the whole sheet (PostScript pages are in sheet coordinates), and
// measured against what the PPD itself declares of A4: the paper and its imageable area.
#include <gtest/gtest.h>
#include <windows.h>
#include <objbase.h>
#include <winspool.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "batch_print/picture/core/page_geometry.h"
#include "batch_print/picture/picture_printing.h"
#include "message_box_answerer.h"
#include "test_printer.h"
#include "win32/unique_handle.h"

namespace {

using batch_print::PageSizeMm;
using test_printer::Colour;
using test_printer::Rgb;

constexpr int render_dpi = 150;
constexpr double tolerance_mm = 0.5;
constexpr PageSizeMm a4{210, 297};

double to_mm(double pixels) { return pixels * 25.4 / render_dpi; }

std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

std::wstring wide(const std::string& text) { return {text.begin(), text.end()}; }

// A box on the sheet in millimetres from its top-left corner.
struct BoxMm {
    double left, top, right, bottom;
    double width() const { return right - left; }
    double height() const { return bottom - top; }
};

// What a PPD declares of A4, turned into the sheet's millimetres (PPDs count points from the
// bottom-left corner).
struct PpdA4 {
    double width, height;
    BoxMm printable;
};

std::vector<double> quoted_numbers(const std::string& line) {
    std::vector<double> numbers;
    std::istringstream in(line.substr(line.find('"') + 1));
    double number = 0;
    while (in >> number) numbers.push_back(number);
    return numbers;
}

std::optional<PpdA4> read_ppd_a4(const std::string& queue) {
    std::ifstream in(test_printer::windows_path(environment("PRINTER_PPDS") + "/" + queue + ".ppd").c_str());
    std::vector<double> paper, area;
    for (std::string line; std::getline(in, line);) {
        const auto is = [&](const char* keyword) {
            const std::string key = std::string(keyword) + " A4";
            return line.rfind(key, 0) == 0 && line.size() > key.size() &&
                   (line[key.size()] == '/' || line[key.size()] == ':');
        };
        if (is("*PaperDimension") && paper.empty()) paper = quoted_numbers(line);
        if (is("*ImageableArea") && area.empty()) area = quoted_numbers(line);
    }
    if (paper.size() != 2 || area.size() != 4) return std::nullopt;
    const double mm = 25.4 / 72;
    return PpdA4{paper[0] * mm,
                 paper[1] * mm,
                 {area[0] * mm, (paper[1] - area[3]) * mm, area[2] * mm, (paper[1] - area[1]) * mm}};
}

// A black-and-white printer prints the colours as greys (Wine's driver weighs red, green and blue
// 0.3, 0.59 and 0.11): each bar keeps a lightness of its own, and the picture's light body none.
Colour seen(Rgb p) {
    const bool neutral = std::abs(p.r - p.g) < 20 && std::abs(p.g - p.b) < 20;
    if (!neutral) return test_printer::classify(p);
    struct Grey {
        Colour colour;
        int lightness;
    };
    const Grey greys[] = {
        {Colour::Black, 0}, {Colour::Blue, 28}, {Colour::Red, 76}, {Colour::Magenta, 105}, {Colour::Green, 150}};
    const int lightness = (p.r + p.g + p.b) / 3;
    for (const Grey& grey : greys)
        if (std::abs(lightness - grey.lightness) < 12) return grey.colour;
    return Colour::Other;
}

// An edge-marked picture (picture_fixtures.py) and what its page must show.
struct EdgePicture {
    std::string label;
    std::string file;
    double aspect;  // width over height as printed, after any turn
    Colour top, right, bottom, left;
};

// Turned a quarter clockwise for the portrait page: the top bar ends on the right.
const EdgePicture landscape{"Landscape", "edges_landscape.jpg", 2.0 / 3,     Colour::Magenta,
                            Colour::Red, Colour::Green,         Colour::Blue};
const EdgePicture portrait{"Portrait",    "edges_portrait.jpg", 2.0 / 3,        Colour::Red,
                           Colour::Green, Colour::Blue,         Colour::Magenta};
const EdgePicture square{"Square", "edges_square.jpg", 1.0, Colour::Red, Colour::Green, Colour::Blue, Colour::Magenta};

std::wstring picture_file(const EdgePicture& picture) {
    return test_printer::windows_path(environment("PICTURE_FIXTURES") + "/" + picture.file);
}

// Where the picture must lie: as large as fits inside the printable part of the configured page
// (which starts at the sheet's corner), its centre as close to the page's as that part allows.
BoxMm expected_box(const PpdA4& ppd, double aspect) {
    const double left = std::max(0.0, ppd.printable.left), right = std::min<double>(a4.width, ppd.printable.right);
    const double top = std::max(0.0, ppd.printable.top), bottom = std::min<double>(a4.height, ppd.printable.bottom);
    const double width = std::min(right - left, (bottom - top) * aspect);
    const double height = width / aspect;
    const double x = std::clamp(a4.width / 2.0, left + width / 2, right - width / 2);
    const double y = std::clamp(a4.height / 2.0, top + height / 2, bottom - height / 2);
    return {x - width / 2, y - height / 2, x + width / 2, y + height / 2};
}

// The page as the queue received it, measured: where the picture's ink lies, the bar seen
// inside the middle of each of its edges, and where its black circle lies.
struct Measured {
    BoxMm picture;
    Colour top, right, bottom, left;
    BoxMm circle;
};

Measured measure(const test_printer::Page& page) {
    const test_printer::Box ink = test_printer::ink_box(page, 240);
    Measured m{};
    m.picture = {to_mm(ink.left), to_mm(ink.top), to_mm(ink.right), to_mm(ink.bottom)};
    const int inset = 2;  // pixels inside the edge, past the rendering's blur
    const int mid_x = (ink.left + ink.right) / 2, mid_y = (ink.top + ink.bottom) / 2;
    m.top = seen(page.at(mid_x, ink.top + inset));
    m.bottom = seen(page.at(mid_x, ink.bottom - 1 - inset));
    m.left = seen(page.at(ink.left + inset, mid_y));
    m.right = seen(page.at(ink.right - 1 - inset, mid_y));
    test_printer::Box circle{page.width, page.height, 0, 0};
    for (int y = ink.top; y < ink.bottom; ++y)
        for (int x = ink.left; x < ink.right; ++x)
            if (seen(page.at(x, y)) == Colour::Black) {
                circle.left = std::min(circle.left, x);
                circle.top = std::min(circle.top, y);
                circle.right = std::max(circle.right, x + 1);
                circle.bottom = std::max(circle.bottom, y + 1);
            }
    m.circle = {to_mm(circle.left), to_mm(circle.top), to_mm(circle.right), to_mm(circle.bottom)};
    return m;
}

// Makes `queue` the default printer of this process's Wine.
void use_printer(const std::string& queue) { ASSERT_TRUE(::SetDefaultPrinterW(wide(queue).c_str())) << queue; }

batch_print::PrinterSheet device_caps(const std::string& queue) {
    const win32::unique_hdc dc(::CreateDCW(L"WINSPOOL", wide(queue).c_str(), nullptr, nullptr));
    return dc ? batch_print::printer_sheet(dc.get()) : batch_print::PrinterSheet{};
}

void print_caps(const std::string& queue, const batch_print::PrinterSheet& s) {
    std::printf("%s: %d x %d dpi, sheet %d x %d dots, printable %d x %d at %d, %d\n", queue.c_str(), s.dpi.across,
                s.dpi.down, s.sheet.width, s.sheet.height, s.printable.width, s.printable.height, s.printable_left,
                s.printable_top);
}

class RealPrinterQueues : public testing::Test {
protected:
    static void SetUpTestSuite() { ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED); }
    static void TearDownTestSuite() { ::CoUninitialize(); }

    // Prints one copy of the picture on the default printer and measures the page the queue got.
    Measured print_and_measure(const EdgePicture& picture) {
        const auto before = printer_.jobs().size();
        test_support::MessageBoxAnswerer answerer;
        batch_print::PictureCopies(nullptr, picture_file(picture), a4).print_copy();
        EXPECT_TRUE(answerer.seen().empty()) << "the failure message was shown";
        const auto jobs = printer_.jobs();
        if (jobs.size() != before + 1) {
            ADD_FAILURE() << "no job arrived";
            return {};
        }
        EXPECT_EQ(jobs.back().title, "图片打印 ");
        return measure(printer_.render(jobs.back(), render_dpi));
    }

    test_printer::TestPrinter printer_;
};

void expect_edges(const Measured& m, const EdgePicture& picture) {
    EXPECT_STREQ(name(m.top), name(picture.top)) << "top edge";
    EXPECT_STREQ(name(m.right), name(picture.right)) << "right edge";
    EXPECT_STREQ(name(m.bottom), name(picture.bottom)) << "bottom edge";
    EXPECT_STREQ(name(m.left), name(picture.left)) << "left edge";
}

void expect_box_near(const BoxMm& measured, const BoxMm& expected) {
    EXPECT_NEAR(measured.left, expected.left, tolerance_mm);
    EXPECT_NEAR(measured.top, expected.top, tolerance_mm);
    EXPECT_NEAR(measured.right, expected.right, tolerance_mm);
    EXPECT_NEAR(measured.bottom, expected.bottom, tolerance_mm);
}

struct QueueCase {
    std::string queue;
    EdgePicture picture;
};

void PrintTo(const QueueCase& c, std::ostream* os) { *os << c.queue << " " << c.picture.label; }

// Every queue the fixture makes with each picture. The queues are built in, as tests are listed
// before their environment is given; a run of this program by hand can name others in the
// environment (REAL_PRINTER_QUEUES, separated by commas, as the build gives them).
std::vector<QueueCase> queue_cases() {
    std::vector<QueueCase> cases;
    const std::string named = environment("REAL_PRINTER_QUEUES");
    std::istringstream queues(named.empty() ? REAL_PRINTER_QUEUES : named);
    for (std::string queue; std::getline(queues, queue, ',');)
        for (const EdgePicture& picture : {landscape, portrait, square}) cases.push_back({queue, picture});
    return cases;
}

class RealPrinter : public RealPrinterQueues, public testing::WithParamInterface<QueueCase> {};

TEST_P(RealPrinter, PrintsThePictureWholeInsideThePrintableAreaCentredAsClosely) {
    const QueueCase& c = GetParam();
    const std::optional<PpdA4> ppd = read_ppd_a4(c.queue);
    ASSERT_TRUE(ppd) << "no A4 in the PPD of " << c.queue;
    use_printer(c.queue);
    print_caps(c.queue, device_caps(c.queue));

    const Measured m = print_and_measure(c.picture);

    std::printf("printed at %.2f, %.2f to %.2f, %.2f mm; printable %.2f, %.2f to %.2f, %.2f mm\n", m.picture.left,
                m.picture.top, m.picture.right, m.picture.bottom, ppd->printable.left, ppd->printable.top,
                ppd->printable.right, ppd->printable.bottom);
    expect_edges(m, c.picture);
    // The rendering's pixels are whole: an edge may reach into the pixel that the area's edge cuts.
    const double pixel = to_mm(1.5);
    EXPECT_GE(m.picture.left, ppd->printable.left - pixel);
    EXPECT_GE(m.picture.top, ppd->printable.top - pixel);
    EXPECT_LE(m.picture.right, ppd->printable.right + pixel);
    EXPECT_LE(m.picture.bottom, ppd->printable.bottom + pixel);
    expect_box_near(m.picture, expected_box(*ppd, c.picture.aspect));
}

INSTANTIATE_TEST_SUITE_P(Queues, RealPrinter, testing::ValuesIn(queue_cases()),
                         [](const testing::TestParamInfo<QueueCase>& param_info) {
                             std::string label = param_info.param.queue + "_" + param_info.param.picture.label;
                             std::replace(label.begin(), label.end(), '-', '_');
                             return label;
                         });

// A user's choice of resolution in the printer's preferences, made by another program
// (printer_resolution) before this process first asks for the printer's settings, and put back as
// it was when the test ends.
class DefaultResolution {
public:
    DefaultResolution(const std::string& queue, int across, int down) : queue_(queue) {
        stored_ = store(across, down);
        if (!stored_) return;
        std::ifstream former(former_file().c_str());
        former >> former_across_ >> former_down_;
    }
    DefaultResolution(const DefaultResolution&) = delete;
    DefaultResolution& operator=(const DefaultResolution&) = delete;
    ~DefaultResolution() {
        if (stored_) {
            EXPECT_TRUE(store(former_across_, former_down_)) << "the former resolution was not put back";
        }
    }
    bool stored() const { return stored_; }

private:
    std::wstring former_file() const {
        return test_printer::windows_path(environment("TEST_PRINTER_DIR") + "/former-resolution");
    }
    bool store(int across, int down) const {
        wchar_t self[MAX_PATH];
        ::GetModuleFileNameW(nullptr, self, MAX_PATH);
        std::wstring program = self;
        program = program.substr(0, program.find_last_of(L'\\') + 1) + L"printer_resolution.exe";
        std::wstring line = L"\"" + program + L"\" " + wide(queue_) + L" " + std::to_wstring(across) + L" " +
                            std::to_wstring(down) + L" \"" + former_file() + L"\"";
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION process{};
        if (!::CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                              &process))
            return false;
        const win32::unique_handle child(process.hProcess), thread(process.hThread);
        ::WaitForSingleObject(child.get(), INFINITE);
        DWORD code = 1;
        ::GetExitCodeProcess(child.get(), &code);
        return code == 0;
    }

    std::string queue_;
    bool stored_ = false;
    int former_across_ = 0;
    int former_down_ = 0;
};

struct ResolutionCase {
    int across, down;
    EdgePicture picture;
};

void PrintTo(const ResolutionCase& c, std::ostream* os) {
    *os << c.across << " x " << c.down << " dpi " << c.picture.label;
}

class NonSquareDots : public RealPrinterQueues, public testing::WithParamInterface<ResolutionCase> {};

// The circle stays a circle and the landscape picture is turned, placed as with square dots.
// Each case needs a process of its own (as CTest runs them): Wine's driver keeps a printer's
// settings from the first time a process asks for them.
TEST_P(NonSquareDots, KeepThePicturesShapeAndTurn) {
    const ResolutionCase& c = GetParam();
    const std::string queue = environment("NON_SQUARE_QUEUE");
    const std::optional<PpdA4> ppd = read_ppd_a4(queue);
    ASSERT_TRUE(ppd) << "no A4 in the PPD of " << queue;
    const DefaultResolution resolution(queue, c.across, c.down);
    ASSERT_TRUE(resolution.stored()) << "printer_resolution failed";
    use_printer(queue);
    const batch_print::PrinterSheet caps = device_caps(queue);
    print_caps(queue, caps);
    ASSERT_EQ(caps.dpi, (batch_print::PrinterDpi{c.across, c.down})) << "the printer did not take the resolution";

    const Measured m = print_and_measure(c.picture);

    std::printf("circle %.2f x %.2f mm\n", m.circle.width(), m.circle.height());
    expect_edges(m, c.picture);
    EXPECT_NEAR(m.circle.width() / m.circle.height(), 1.0, 0.01);
    expect_box_near(m.picture, expected_box(*ppd, c.picture.aspect));
}

INSTANTIATE_TEST_SUITE_P(Resolutions, NonSquareDots,
                         testing::Values(ResolutionCase{1200, 600, square}, ResolutionCase{1200, 600, landscape},
                                         ResolutionCase{600, 1200, square}, ResolutionCase{600, 1200, landscape}),
                         [](const testing::TestParamInfo<ResolutionCase>& param_info) {
                             return std::to_string(param_info.param.across) + "x" +
                                    std::to_string(param_info.param.down) + "_" + param_info.param.picture.label;
                         });

}  // namespace
