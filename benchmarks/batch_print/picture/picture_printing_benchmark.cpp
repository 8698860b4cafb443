// Time, peak memory and spool bytes of printing one picture entry with PictureCopies: the page
// carrying the printer's pixels (scaled down first) against every decoded pixel (the former way),
// and the copies of one entry decoded once against decoded again for each copy (the former way).
// Run under Wine against the test printer:
//   tests/printer/test-printer.sh start DIR
//   convert -size 600x400 -seed 1 plasma: -resize 6000x4000! -quality 92 photo24.jpg
//   # and photo12.jpg the same at 4000x3000
//   export CUPS_SERVER=DIR/cups.sock TEST_PRINTER_DIR=DIR
//   benchmark=build/windows/bin/picture_printing_benchmark.exe
//   tools/wine-run.sh build/windows/wine $benchmark --compare 3 photo24.jpg photo12.jpg
//   tools/wine-run.sh build/windows/wine $benchmark --compare 5 --copies 3 photo24.jpg
// --compare prints each picture both ways in turn, ROUNDS times, each entry in a process of its own
// (a process's peak working set only grows), and gives the medians side by side; with --copies N
// (N > 1) the two ways are the copies' (each one its own job), otherwise the pixels'. The spool
// bytes are those of the jobs' files that the test printer kept, one figure per copy. Without
// --compare it prints one entry once in this process:
//   picture_printing_benchmark [--decoded-pixels] [--copies N] [--decode-each-copy] PICTURE.jpg
//       [page width mm] [page height mm]
#include <windows.h>
#include <objbase.h>
#include <psapi.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "batch_print/picture/picture_printing.h"
#include "batch_print/run/core/print_failure.h"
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

// How one run prints its entry.
struct Way {
    const char* label;
    PictureDetail detail = PictureDetail::PrinterPixels;
    bool decode_each_copy = false;
};

struct Figures {
    unsigned long milliseconds = 0;
    double peak_mib = 0;
    std::vector<unsigned long long> job_bytes;  // one per copy, oldest first
    batch_print::PictureRoute route;
    bool printed = false;
};

// The copies of one entry: one PictureCopies for all of them, or (the former way) one for each.
bool print_entry(const std::wstring& file, batch_print::PageSizeMm page, const Way& way, int copies,
                 batch_print::PictureRoute& route) {
    using batch_print::PictureCopies;
    using batch_print::PictureFailureMessage;
    try {
        if (way.decode_each_copy) {
            for (int copy = 0; copy < copies; ++copy)
                PictureCopies(nullptr, file, page, PictureFailureMessage::Shown, way.detail).print_copy(&route);
        } else {
            PictureCopies entry(nullptr, file, page, PictureFailureMessage::Shown, way.detail);
            for (int copy = 0; copy < copies; ++copy) entry.print_copy(&route);
        }
    } catch (const batch_print::PrintFailure& failure) {
        std::fprintf(stderr, "not printed: %ls\n", reinterpret_cast<const wchar_t*>(failure.reason().c_str()));
        return false;
    }
    return true;
}

// Prints once in this process; the figures as one line that --compare reads back.
int print_once(const std::wstring& file, const Way& way, int copies, batch_print::PageSizeMm page, bool line_only) {
    ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    const double peak_before = peak_working_set() / mib;
    const DWORD start = ::GetTickCount();
    batch_print::PictureRoute route;
    const bool printed = print_entry(file, page, way, copies, route);
    const DWORD elapsed = ::GetTickCount() - start;
    const double peak = peak_working_set() / mib;
    ::CoUninitialize();
    if (line_only) {
        std::printf("%lu %.1f %d %d %d %d %d %d %d\n", static_cast<unsigned long>(elapsed), peak, printed ? 1 : 0,
                    route.decoded_width, route.decoded_height, route.decoder_scaled ? 1 : 0, route.banded ? 1 : 0,
                    route.sent_width, route.sent_height);
        return 0;
    }
    std::printf("peak working set %.1f MiB before, %.1f MiB after; %d copies took %lu ms\n", peak_before, peak, copies,
                static_cast<unsigned long>(elapsed));
    std::printf("decoded %d x %d%s%s, sent %d x %d\n", route.decoded_width, route.decoded_height,
                route.decoder_scaled ? " (scaled by the decoder)" : "", route.banded ? " in bands" : "",
                route.sent_width, route.sent_height);
    return 0;
}

std::wstring spool_folder() {
    const char* dir = std::getenv("TEST_PRINTER_DIR");
    if (!dir || !*dir) return {};
    return test_printer::windows_path(std::string(dir) + "/spool/");
}

// The sizes of the `count` newest job files the test printer kept (jobs are numbered in order),
// oldest first.
std::vector<unsigned long long> newest_jobs_bytes(const std::wstring& spool, int count) {
    std::vector<std::pair<std::wstring, unsigned long long>> jobs;
    WIN32_FIND_DATAW found;
    const HANDLE search = ::FindFirstFileW((spool + L"d*-001").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return {};
    do {
        jobs.emplace_back(found.cFileName,
                          (static_cast<unsigned long long>(found.nFileSizeHigh) << 32) | found.nFileSizeLow);
    } while (::FindNextFileW(search, &found));
    ::FindClose(search);
    std::sort(jobs.begin(), jobs.end());
    std::vector<unsigned long long> bytes;
    for (std::size_t i = jobs.size() > static_cast<std::size_t>(count) ? jobs.size() - count : 0; i < jobs.size(); ++i)
        bytes.push_back(jobs[i].second);
    return bytes;
}

// Runs this program on one picture one way, in a process of its own, and reads its line.
Figures print_in_child(const std::wstring& file, const Way& way, int copies, const std::wstring& spool) {
    wchar_t self[MAX_PATH];
    ::GetModuleFileNameW(nullptr, self, MAX_PATH);
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE read_end = nullptr, write_end = nullptr;
    if (!::CreatePipe(&read_end, &write_end, &inherit, 0)) return {};
    ::SetHandleInformation(read_end, HANDLE_FLAG_INHERIT, 0);
    std::wstring line = L"\"" + std::wstring(self) + L"\" --line --copies " + std::to_wstring(copies) + L" " +
                        (way.detail == PictureDetail::DecodedPixels ? L"--decoded-pixels " : L"") +
                        (way.decode_each_copy ? L"--decode-each-copy " : L"") + L"\"" + file + L"\"";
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
    if (figures.printed) figures.job_bytes = newest_jobs_bytes(spool, copies);
    return figures;
}

template <class T>
T median(std::vector<T> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

std::string bytes_text(const std::vector<unsigned long long>& bytes) {
    std::string text;
    for (const unsigned long long b : bytes) text += (text.empty() ? "" : "/") + std::to_string(b);
    return text;
}

int compare(int rounds, int copies, const std::vector<std::wstring>& files) {
    const std::wstring spool = spool_folder();
    if (spool.empty()) {
        std::fprintf(stderr, "TEST_PRINTER_DIR is not set: the spool bytes cannot be read\n");
        return 2;
    }
    const Way pixel_ways[] = {{"decoded pixels", PictureDetail::DecodedPixels}, {"printer pixels"}};
    const Way copy_ways[] = {{"each copy decoded", PictureDetail::PrinterPixels, true}, {"decoded once"}};
    const Way* ways = copies > 1 ? copy_ways : pixel_ways;
    std::printf("%d copies per entry\n%-24s %-18s %9s %14s  %-30s  %s\n", copies, "picture", "way", "time ms",
                "peak WS MiB", "spool bytes per job", "route");
    for (const auto& file : files) {
        // The two ways take turns, so a change in the machine's load falls on both alike.
        std::vector<unsigned long> times[2];
        std::vector<double> peaks[2];
        Figures last[2];
        for (int round = 0; round < rounds; ++round) {
            for (int way = 0; way < 2; ++way) {
                last[way] = print_in_child(file, ways[way], copies, spool);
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
            std::printf("%-24ls %-18s %9lu %14.1f  %-30s  decoded %d x %d%s%s, sent %d x %d\n", name.c_str(),
                        ways[way].label, median(times[way]), median(peaks[way]), bytes_text(figures.job_bytes).c_str(),
                        figures.route.decoded_width, figures.route.decoded_height,
                        figures.route.decoder_scaled ? " by the decoder" : "", figures.route.banded ? " in bands" : "",
                        figures.route.sent_width, figures.route.sent_height);
        }
        if (!times[0].empty() && !times[1].empty())
            std::printf("%-24ls time %s / %s: %.2f (medians)\n", name.c_str(), ways[1].label, ways[0].label,
                        static_cast<double>(median(times[1])) / static_cast<double>(median(times[0])));
        std::fflush(stdout);
    }
    return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    std::vector<std::wstring> args(argv + 1, argv + argc);
    bool line_only = false;
    int copies = 1;
    int rounds = 0;
    Way way{"printer pixels"};
    while (!args.empty() && args[0].rfind(L"--", 0) == 0) {
        const std::wstring option = args[0];
        args.erase(args.begin());
        if (option == L"--line") line_only = true;
        if (option == L"--decoded-pixels") way.detail = PictureDetail::DecodedPixels;
        if (option == L"--decode-each-copy") way.decode_each_copy = true;
        if ((option == L"--copies" || option == L"--compare") && !args.empty()) {
            (option == L"--copies" ? copies : rounds) = std::max(1, std::stoi(args[0]));
            args.erase(args.begin());
        }
    }
    if (args.empty()) {
        std::fprintf(
            stderr,
            "usage: picture_printing_benchmark [--decoded-pixels] [--copies N] [--decode-each-copy] PICTURE.jpg "
            "[page width mm] [page height mm]\n"
            "       picture_printing_benchmark --compare ROUNDS [--copies N] PICTURE.jpg...\n");
        return 2;
    }
    if (rounds > 0) return compare(rounds, copies, args);
    const batch_print::PageSizeMm page{args.size() > 2 ? std::stoi(args[1]) : 210,
                                       args.size() > 2 ? std::stoi(args[2]) : 297};
    return print_once(args[0], way, copies, page, line_only);
}
