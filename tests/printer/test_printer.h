#pragma once
// The Windows side of the test printer (test-printer.sh): the jobs it kept and their pages
// rendered to pixels. A test program finds the printer through the environment that the
// CTest fixture gives it: TEST_PRINTER_DIR (the server's folder, a Unix path), TEST_PRINTER_SCRIPT
// and CUPS_SERVER (read by Wine itself).
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace test_printer {

struct Job {
    int id = 0;
    std::wstring file;  // the job's PostScript, as a Windows path
    std::string title;  // the document title, decoded from the %%Title line (UTF-8)
};

struct Rgb {
    std::uint8_t r, g, b;
};

// A rendered page: top row first, origin at the paper's top-left corner.
struct Page {
    int width = 0;
    int height = 0;
    int dpi = 0;
    std::vector<std::uint8_t> rgb;
    Rgb at(int x, int y) const {
        const std::uint8_t* p = rgb.data() + (static_cast<std::size_t>(y) * width + x) * 3;
        return {p[0], p[1], p[2]};
    }
};

struct Box {
    int left = 0, top = 0, right = 0, bottom = 0;  // right and bottom exclusive
};

class TestPrinter {
public:
    TestPrinter();  // throws std::runtime_error when the fixture's environment is missing

    // Every kept job, oldest first.
    std::vector<Job> jobs() const;
    // Renders the job's first page at `dpi` with Ghostscript.
    Page render(const Job& job, int dpi, std::chrono::seconds timeout = std::chrono::seconds(60)) const;

private:
    std::string unix_dir_;
    std::string script_;
};

// A PPM picture file (P6, 8 bits a channel) as a page of `dpi`.
Page read_ppm_file(const std::wstring& path, int dpi);

// The colours that the test pictures' marks are drawn in, as a rendered pixel shows them.
enum class Colour { Red, Green, Blue, Yellow, Magenta, Grey, Black, Other };
Colour classify(Rgb pixel);
const char* name(Colour colour);

// The smallest box holding every pixel darker than `threshold` in some channel.
Box ink_box(const Page& page, int threshold = 200);

// Runs a Unix command line through /bin/sh from a Wine process. Wine starts Unix programs
// but gives no process handle, so completion is seen by `done_file` (a Windows path) appearing.
void run_unix_command(const std::string& command, const std::wstring& done_file, std::chrono::seconds timeout);

// A Unix path as Wine's drive Z: shows it.
std::wstring windows_path(const std::string& unix_path);

}  // namespace test_printer
