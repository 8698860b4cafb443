// Time, peak memory and spool bytes of printing one picture with print_picture, the page
// carrying the printer's pixels (scaled down first) against every decoded pixel (the former way).
// Run under Wine against the test printer:
//   tests/printer/test-printer.sh start DIR
//   convert -size 600x400 -seed 1 plasma: -resize 6000x4000! -quality 92 photo24.jpg   # and 4000x3000
//   export CUPS_SERVER=DIR/cups.sock TEST_PRINTER_DIR=DIR
//   tools/wine-run.sh build/windows/wine build/windows/bin/picture_memory.exe --compare 3 photo24.jpg photo12.jpg
// --compare prints each picture both ways in turn, ROUNDS times, each print in a process of its own
// (a process's peak working set only grows), and gives the medians side by side; the spool bytes
// are those of the job's file that the test printer kept. Without --compare it prints one picture
// once in this process: picture_memory [--decoded-pixels] PICTURE.jpg [page width mm] [page height mm]
#include <windows.h>
#include <objbase.h>
#include <psapi.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "batch_print/core/print_failure.h"
#include "batch_print/picture/picture_printing.h"
#include "test_printer.h"

namespace {

using batch_print::PictureDetail;

constexpr double mib = 1024.0 * 1024.0;

std::size_t peak_working_set() {
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof counters;
    if (!::GetProcessMemoryInfo(::GetCurrentProcess(), &counters, sizeof counters)) return 0;
    return counters.PeakWorkingSetSize;
}

struct Figures {
    unsigned long milliseconds = 0;
    double peak_mib = 0;
    unsigned long long spool_bytes = 0;
    batch_print::PictureRoute route;
    bool printed = false;
};

// Prints once in this process; the figures as one line that --compare reads back.
int print_once(const std::wstring& file, PictureDetail detail, batch_print::PageSizeMm page, bool line_only) {
    ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    const double peak_before = peak_working_set() / mib;
    const DWORD start = ::GetTickCount();
    batch_print::PictureRoute route;
    std::u16string reason;
    try {
        batch_print::print_picture(nullptr, file, page, detail, &route);
    } catch (const batch_print::PrintFailure& failure) {
        reason = failure.reason();
    }
    const DWORD elapsed = ::GetTickCount() - start;
    const double peak = peak_working_set() / mib;
    ::CoUninitialize();
    if (line_only) {
        std::printf("%lu %.1f %d %d %d %d %d %d %d\n", static_cast<unsigned long>(elapsed), peak,
                    reason.empty() ? 1 : 0, route.decoded_width, route.decoded_height, route.decoder_scaled ? 1 : 0,
                    route.banded ? 1 : 0, route.sent_width, route.sent_height);
        return 0;
    }
    std::printf("peak working set %.1f MiB before, %.1f MiB after; print_picture took %lu ms\n", peak_before, peak,
                static_cast<unsigned long>(elapsed));
    std::printf("decoded %d x %d%s%s, sent %d x %d\n", route.decoded_width, route.decoded_height,
                route.decoder_scaled ? " (scaled by the decoder)" : "", route.banded ? " in bands" : "",
                route.sent_width, route.sent_height);
    if (!reason.empty()) std::printf("not printed: %ls\n", reinterpret_cast<const wchar_t*>(reason.c_str()));
    return 0;
}

std::wstring spool_folder() {
    const char* dir = std::getenv("TEST_PRINTER_DIR");
    if (!dir || !*dir) return {};
    return test_printer::windows_path(std::string(dir) + "/spool/");
}

// The size of the newest job file the test printer kept (jobs are numbered in order).
unsigned long long newest_job_bytes(const std::wstring& spool) {
    WIN32_FIND_DATAW found;
    const HANDLE search = ::FindFirstFileW((spool + L"d*-001").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return 0;
    std::wstring newest;
    unsigned long long bytes = 0;
    do {
        if (newest.empty() || std::wstring(found.cFileName) > newest) {
            newest = found.cFileName;
            bytes = (static_cast<unsigned long long>(found.nFileSizeHigh) << 32) | found.nFileSizeLow;
        }
    } while (::FindNextFileW(search, &found));
    ::FindClose(search);
    return bytes;
}

// Runs this program on one picture one way, in a process of its own, and reads its line.
Figures print_in_child(const std::wstring& file, PictureDetail detail, const std::wstring& spool) {
    wchar_t self[MAX_PATH];
    ::GetModuleFileNameW(nullptr, self, MAX_PATH);
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE read_end = nullptr, write_end = nullptr;
    if (!::CreatePipe(&read_end, &write_end, &inherit, 0)) return {};
    ::SetHandleInformation(read_end, HANDLE_FLAG_INHERIT, 0);
    std::wstring line = L"\"" + std::wstring(self) + L"\" --line " +
                        (detail == PictureDetail::DecodedPixels ? L"--decoded-pixels " : L"") + L"\"" + file + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = write_end;
    startup.hStdError = ::GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION process{};
    const bool started =
        ::CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process);
    ::CloseHandle(write_end);
    std::string output;
    if (started) {
        char buffer[512];
        DWORD read = 0;
        while (::ReadFile(read_end, buffer, sizeof buffer, &read, nullptr) && read > 0) output.append(buffer, read);
        ::WaitForSingleObject(process.hProcess, INFINITE);
        ::CloseHandle(process.hProcess);
        ::CloseHandle(process.hThread);
    }
    ::CloseHandle(read_end);
    Figures figures;
    int printed = 0, decoder_scaled = 0, banded = 0;
    if (std::sscanf(output.c_str(), "%lu %lf %d %d %d %d %d %d %d", &figures.milliseconds, &figures.peak_mib, &printed,
                    &figures.route.decoded_width, &figures.route.decoded_height, &decoder_scaled, &banded,
                    &figures.route.sent_width, &figures.route.sent_height) != 9)
        return {};
    figures.printed = printed != 0;
    figures.route.decoder_scaled = decoder_scaled != 0;
    figures.route.banded = banded != 0;
    figures.spool_bytes = figures.printed ? newest_job_bytes(spool) : 0;
    return figures;
}

template <class T>
T median(std::vector<T> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

int compare(int rounds, const std::vector<std::wstring>& files) {
    const std::wstring spool = spool_folder();
    if (spool.empty()) {
        std::fprintf(stderr, "TEST_PRINTER_DIR is not set: the spool bytes cannot be read\n");
        return 2;
    }
    std::printf("%-24s %-15s %9s %14s %14s  %s\n", "picture", "page carries", "time ms", "peak WS MiB", "spool bytes",
                "route");
    const PictureDetail details[] = {PictureDetail::DecodedPixels, PictureDetail::PrinterPixels};
    for (const auto& file : files) {
        // The two ways take turns, so a change in the machine's load falls on both alike.
        std::vector<unsigned long> times[2];
        std::vector<double> peaks[2];
        Figures last[2];
        for (int round = 0; round < rounds; ++round) {
            for (int way = 0; way < 2; ++way) {
                last[way] = print_in_child(file, details[way], spool);
                if (!last[way].printed) continue;
                times[way].push_back(last[way].milliseconds);
                peaks[way].push_back(last[way].peak_mib);
            }
        }
        const std::wstring name = file.substr(file.find_last_of(L"\\/") + 1);
        for (int way = 0; way < 2; ++way) {
            if (times[way].empty()) {
                std::printf("%-24ls not printed\n", name.c_str());
                continue;
            }
            const Figures& figures = last[way];
            std::printf("%-24ls %-15s %9lu %14.1f %14llu  decoded %d x %d%s%s, sent %d x %d\n", name.c_str(),
                        way == 0 ? "decoded pixels" : "printer pixels", median(times[way]), median(peaks[way]),
                        figures.spool_bytes, figures.route.decoded_width, figures.route.decoded_height,
                        figures.route.decoder_scaled ? " by the decoder" : "", figures.route.banded ? " in bands" : "",
                        figures.route.sent_width, figures.route.sent_height);
        }
        std::fflush(stdout);
    }
    return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    std::vector<std::wstring> args(argv + 1, argv + argc);
    if (args.size() >= 2 && args[0] == L"--compare") {
        const int rounds = std::max(1, std::stoi(args[1]));
        return compare(rounds, {args.begin() + 2, args.end()});
    }
    bool line_only = false;
    PictureDetail detail = PictureDetail::PrinterPixels;
    while (!args.empty() && args[0].rfind(L"--", 0) == 0) {
        if (args[0] == L"--line") line_only = true;
        if (args[0] == L"--decoded-pixels") detail = PictureDetail::DecodedPixels;
        args.erase(args.begin());
    }
    if (args.empty()) {
        std::fprintf(stderr,
                     "usage: picture_memory [--decoded-pixels] PICTURE.jpg [page width mm] [page height mm]\n"
                     "       picture_memory --compare ROUNDS PICTURE.jpg...\n");
        return 2;
    }
    const batch_print::PageSizeMm page{args.size() > 2 ? std::stoi(args[1]) : 210,
                                       args.size() > 2 ? std::stoi(args[2]) : 297};
    return print_once(args[0], detail, page, line_only);
}
