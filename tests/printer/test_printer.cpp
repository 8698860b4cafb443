#include "test_printer.h"

#include <windows.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace test_printer {
namespace {

std::string environment(const char* name) {
    const char* value = std::getenv(name);
    // An empty variable counts as missing too.
    if (!value || !*value) throw std::runtime_error(std::string("test printer not set up: ") + name + " is missing");
    return value;
}

// A file that cannot be opened gives an empty string, not an exception, so callers must treat
// empty text as a failure where it matters.
std::string read_all(const std::wstring& path, std::size_t limit = std::string::npos) {
    std::ifstream in(path.c_str(), std::ios::binary);
    if (limit == std::string::npos) {
        std::ostringstream out;
        out << in.rdbuf();
        return out.str();
    }
    std::string head(limit, '\0');
    in.read(head.data(), static_cast<std::streamsize>(limit));
    // A file shorter than the limit leaves trailing zero bytes, which are cut off here.
    head.resize(static_cast<std::size_t>(in.gcount()));
    return head;
}

std::string to_utf8(const std::wstring& text) {
    if (text.empty()) return {};
    // The first call only measures. The length is passed explicitly, so no terminating null is
    // counted or written.
    const int size =
        ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(size), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size, nullptr, nullptr);
    return out;
}

// The %%Title comment holds the title in the ANSI code page, either plain or as a PostScript
// string with octal escapes.
std::string decode_title(const std::string& postscript) {
    const auto start = postscript.find("%%Title:");
    if (start == std::string::npos) return {};
    auto end = postscript.find_first_of("\r\n", start);
    // Eight is the length of "%%Title:". The value runs to the end of its line, or to the end of
    // the text if the head was cut there.
    std::string value = postscript.substr(start + 8, end == std::string::npos ? std::string::npos : end - start - 8);
    value.erase(0, value.find_first_not_of(' '));
    std::string bytes;
    if (!value.empty() && value.front() == '(' && value.back() == ')') {
        for (std::size_t i = 1; i + 1 < value.size(); ++i) {
            // Three digits form one byte: \344 is octal for 228, so the byte 0xE4 is added and the
            // loop moves on past all four characters.
            if (value[i] == '\\' && i + 3 < value.size() && std::isdigit(static_cast<unsigned char>(value[i + 1]))) {
                bytes += static_cast<char>(std::stoi(value.substr(i + 1, 3), nullptr, 8));
                i += 3;
            } else if (value[i] == '\\' && i + 2 < value.size()) {
                // Any other escape keeps just the character after the backslash, so \( gives (.
                // The bound keeps the closing parenthesis from being taken as escaped.
                bytes += value[++i];
            } else {
                bytes += value[i];
            }
        }
    } else {
        bytes = value;
    }
    const int size = ::MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
    std::wstring text(static_cast<std::size_t>(size), L'\0');
    ::MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()), text.data(), size);
    return to_utf8(text);
}

Page read_ppm(const std::string& data, int dpi) {
    // Header: P6, width, height, maximum, each separated by white space; # starts a comment.
    std::size_t at = 0;
    const auto next_token = [&] {
        for (;;) {
            while (at < data.size() && std::isspace(static_cast<unsigned char>(data[at]))) ++at;
            if (at < data.size() && data[at] == '#') {
                while (at < data.size() && data[at] != '\n') ++at;
                continue;
            }
            break;
        }
        const std::size_t start = at;
        while (at < data.size() && !std::isspace(static_cast<unsigned char>(data[at]))) ++at;
        return data.substr(start, at - start);
    };
    const std::string magic = next_token();
    const int width = std::atoi(next_token().c_str());
    const int height = std::atoi(next_token().c_str());
    const int max = std::atoi(next_token().c_str());
    // Exactly one is skipped, because a pixel byte may itself look like white space. In "P6\n2
    // 1\n255\n" the pixels start at offset 11 and take 2 * 1 * 3 = 6 bytes, so 17 bytes are
    // needed.
    ++at;  // the single white-space character before the pixels
    if (magic != "P6" || width <= 0 || height <= 0 || max != 255)
        throw std::runtime_error("rendered page is not a P6 picture");
    Page page{width, height, dpi, {}};
    const std::size_t size = static_cast<std::size_t>(width) * height * 3;
    if (data.size() < at + size) throw std::runtime_error("rendered page is cut short");
    page.rgb.assign(data.begin() + static_cast<std::ptrdiff_t>(at),
                    data.begin() + static_cast<std::ptrdiff_t>(at + size));
    return page;
}

// Makes one shell word. A single quote cannot be escaped inside single quotes, so it closes the
// string, adds \' and reopens it: it's becomes 'it'\''s'.
std::string quoted(const std::string& text) {
    std::string out = "'";
    for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

}  // namespace

std::wstring windows_path(const std::string& unix_path) {
    std::wstring path = L"Z:";
    // Each byte becomes one wide character, which suits ASCII paths: /tmp/a gives Z:\tmp\a.
    for (char c : unix_path) path += c == '/' ? L'\\' : static_cast<wchar_t>(static_cast<unsigned char>(c));
    return path;
}

TestPrinter::TestPrinter() : unix_dir_(environment("TEST_PRINTER_DIR")), script_(environment("TEST_PRINTER_SCRIPT")) {
    // The value is not kept; the call is here to throw when the variable is missing.
    environment("CUPS_SERVER");
}

std::vector<Job> TestPrinter::jobs() const {
    std::vector<Job> jobs;
    const std::wstring spool = windows_path(unix_dir_ + "/spool/");
    WIN32_FIND_DATAW found;
    const HANDLE search = ::FindFirstFileW((spool + L"d*-001").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return jobs;
    do {
        Job job;
        // The digits after the d are the job number: d00012-001 gives 12.
        job.id = std::stoi(std::wstring(found.cFileName).substr(1, 5));
        job.file = spool + found.cFileName;
        // The title stands in the header comments, so the head of the file is enough and large
        // jobs are not read whole.
        job.title = decode_title(read_all(job.file, 4096));
        jobs.push_back(std::move(job));
    } while (::FindNextFileW(search, &found));
    ::FindClose(search);
    // The search promises no order by number, so the oldest-first order is made here.
    std::sort(jobs.begin(), jobs.end(), [](const Job& a, const Job& b) { return a.id < b.id; });
    return jobs;
}

void run_unix_command(const std::string& command, const std::wstring& done_file, std::chrono::seconds timeout) {
    ::DeleteFileW(done_file.c_str());
    // The outer double quotes make the command a single argument of -c; single quotes and $? reach
    // the shell for it to interpret.
    std::wstring line = L"/bin/sh -c \"";
    for (char c : command) {
        if (c == '"' || c == '\\') line += L'\\';
        line += static_cast<wchar_t>(static_cast<unsigned char>(c));
    }
    line += L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    // CreateProcessW may write into the command line, so it gets the string's own buffer.
    if (!::CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
        throw std::runtime_error("cannot start /bin/sh");
    if (process.hProcess) ::CloseHandle(process.hProcess);
    if (process.hThread) ::CloseHandle(process.hThread);
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (::GetFileAttributesW(done_file.c_str()) == INVALID_FILE_ATTRIBUTES) {
        // A timeout ends the wait but not the command, which may still be running afterwards.
        if (std::chrono::steady_clock::now() > deadline)
            throw std::runtime_error("Unix command did not finish: " + command);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

Page TestPrinter::render(const Job& job, int dpi, std::chrono::seconds timeout) const {
    // Job and resolution name the files, so rendering the same pair again overwrites them: job 12
    // at 150 dpi uses render-12-150.
    const std::string base = unix_dir_ + "/render-" + std::to_string(job.id) + "-" + std::to_string(dpi);
    std::string unix_file;
    // Undoes windows_path: index 2 skips the drive prefix "Z:".
    for (std::size_t i = 2; i < job.file.size(); ++i)
        unix_file += job.file[i] == L'\\' ? '/' : static_cast<char>(job.file[i]);
    // The done file is written last, whatever happened; the picture is there only on success.
    const std::string command = quoted(script_) + " render " + quoted(unix_dir_) + " " + quoted(unix_file) + " " +
                                quoted(base + ".ppm") + " " + std::to_string(dpi) + " >" + quoted(base + ".log") +
                                " 2>&1; echo $? >" + quoted(base + ".done");
    run_unix_command(command, windows_path(base + ".done"), timeout);
    const std::string status = read_all(windows_path(base + ".done"));
    // The shell prints the status without leading zeros, so a first character 0 means success and
    // the line end need not be removed.
    if (status.rfind("0", 0) != 0)
        throw std::runtime_error("rendering failed: " + read_all(windows_path(base + ".log")));
    return read_ppm(read_all(windows_path(base + ".ppm")), dpi);
}

Page read_ppm_file(const std::wstring& path, int dpi) { return read_ppm(read_all(path), dpi); }

Colour classify(Rgb p) {
    const auto high = [](int v) { return v > 170; };
    const auto low = [](int v) { return v < 85; };
    if (high(p.r) && low(p.g) && low(p.b)) return Colour::Red;
    if (low(p.r) && high(p.g) && low(p.b)) return Colour::Green;
    if (low(p.r) && low(p.g) && high(p.b)) return Colour::Blue;
    if (high(p.r) && high(p.g) && low(p.b)) return Colour::Yellow;
    if (high(p.r) && low(p.g) && high(p.b)) return Colour::Magenta;
    const bool neutral = std::abs(p.r - p.g) < 30 && std::abs(p.g - p.b) < 30;
    if (neutral && p.r > 85 && p.r < 170) return Colour::Grey;
    if (neutral && p.r < 50) return Colour::Black;
    return Colour::Other;
}

const char* name(Colour colour) {
    switch (colour) {
        case Colour::Red: return "red";
        case Colour::Green: return "green";
        case Colour::Blue: return "blue";
        case Colour::Yellow: return "yellow";
        case Colour::Magenta: return "magenta";
        case Colour::Grey: return "grey";
        case Colour::Black: return "black";
        case Colour::Other: break;
    }
    return "other";
}

Box ink_box(const Page& page, int threshold) {
    // Starts inside out, so the first dark pixel sets all four edges: a single one at (3, 4) gives
    // 3, 4, 4, 5. A blank page keeps left = width and right = 0, which callers can test for.
    Box box{page.width, page.height, 0, 0};
    for (int y = 0; y < page.height; ++y)
        for (int x = 0; x < page.width; ++x) {
            const Rgb p = page.at(x, y);
            if (p.r < threshold || p.g < threshold || p.b < threshold) {
                box.left = std::min(box.left, x);
                box.top = std::min(box.top, y);
                box.right = std::max(box.right, x + 1);
                box.bottom = std::max(box.bottom, y + 1);
            }
        }
    return box;
}

}  // namespace test_printer
