// An update of 300 files of 64 KiB the former way (each file replaced at once with replace_file)
// and the all-or-nothing way (every file prepared beside its target and flushed, then, under the
// journal and the logon entry, each old file kept by a hard link and the prepared one moved over
// it), in the same run, alternating which goes first; medians of 7.
// With --throughput: replace_file on a 1 GiB file against CopyFileW followed by FlushFileBuffers.
// With --own-rename-window: how long the running updater's name is absent while its file is
// renamed aside and the new one renamed in, back to back (1,000 rounds).
// Run: tools/wine-run.sh build/windows/wine build/windows/bin/file_replacement_benchmark.exe
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "benchmarks/updater/replacement/file_by_file_replacement.h"
#include "updater/logon/run_key_logon_entry.h"
#include "updater/replacement/core/all_or_nothing_update.h"
#include "updater/replacement/windows_file_system.h"
#include "updater/waiting/waits_handling_messages.h"
#include "win32/temporary_folder.h"
#include "win32/unique_handle.h"
#include "win32/wide.h"
#include "win32/win32_error.h"

namespace {

using updater::replace_file;

constexpr std::uint64_t kFileSize = std::uint64_t{1} << 30;

double now_seconds() {
    LARGE_INTEGER count, frequency;
    ::QueryPerformanceCounter(&count);
    ::QueryPerformanceFrequency(&frequency);
    return static_cast<double>(count.QuadPart) / static_cast<double>(frequency.QuadPart);
}

void write_source(const std::wstring& path) {
    win32::unique_handle file(
        ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) win32::throw_last_error(L"create source");
    std::vector<std::uint32_t> block(1 << 20);  // 4 MiB of varying bytes
    std::uint32_t state = 2463534242u;
    for (std::uint64_t written = 0; written < kFileSize; written += block.size() * 4) {
        for (auto& word : block) {
            state ^= state << 13;
            state ^= state >> 17;
            state ^= state << 5;
            word = state;
        }
        DWORD done = 0;
        if (!::WriteFile(file.get(), block.data(), static_cast<DWORD>(block.size() * 4), &done, nullptr))
            win32::throw_last_error(L"write source");
    }
    ::FlushFileBuffers(file.get());
}

void write_bytes(const std::wstring& path, const std::string& bytes) {
    win32::unique_handle file(
        ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    DWORD done = 0;
    if (!file || !::WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &done, nullptr))
        win32::throw_last_error(L"write " + path);
}

void copy_file_and_flush(const std::wstring& source, const std::wstring& target) {
    if (!::CopyFileW(source.c_str(), target.c_str(), FALSE)) win32::throw_last_error(L"CopyFileW");
    win32::unique_handle file(
        ::CreateFileW(target.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file || !::FlushFileBuffers(file.get())) win32::throw_last_error(L"FlushFileBuffers");
}

template <typename Copy>
double mib_per_second(const std::wstring& source, const std::wstring& target, Copy copy) {
    write_bytes(target, "old");
    const double start = now_seconds();
    copy(source, target);
    const double elapsed = now_seconds() - start;
    return static_cast<double>(kFileSize) / (1024.0 * 1024.0) / elapsed;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The update's record, silent: only the file work is measured.
class Silent : public updater::UpdateRecord {
public:
    void add(const std::vector<std::u16string>&) override {}
};

constexpr int kUpdateFiles = 300;
constexpr std::size_t kUpdateFileSize = 64 * 1024;

std::wstring update_file(int number) { return L"f" + std::to_wstring(number) + L".bin"; }

// A program folder with its installed files and their staged copies.
std::wstring make_install(const std::wstring& app) {
    ::CreateDirectoryW(app.c_str(), nullptr);
    ::CreateDirectoryW((app + L"NetUpdate").c_str(), nullptr);
    std::string bytes(kUpdateFileSize, '\0');
    for (int i = 0; i < kUpdateFiles; ++i) {
        for (std::size_t at = 0; at < bytes.size(); ++at) bytes[at] = static_cast<char>((at * 31 + i) % 251);
        write_bytes(app + L"NetUpdate\\" + update_file(i), bytes);
    }
    return app;
}

void reset_installed(const std::wstring& app) {
    for (int i = 0; i < kUpdateFiles; ++i) write_bytes(app + update_file(i), "old");
}

double former_way(const std::wstring& app) {
    reset_installed(app);
    const double start = now_seconds();
    for (int i = 0; i < kUpdateFiles; ++i) replace_file(app + L"NetUpdate\\" + update_file(i), app + update_file(i));
    return now_seconds() - start;
}

double all_or_nothing_way(const std::wstring& app) {
    reset_installed(app);
    std::vector<updater::UpdateItem> items;
    for (int i = 0; i < kUpdateFiles; ++i) items.push_back({win32::u16(update_file(i))});
    updater::WindowsFileSystem files;
    updater::MessageHandlingWaiter waiter;
    Silent silent;
    updater::RunKeyLogonEntry logon_entry(app);
    const double start = now_seconds();
    if (!updater::replace_all_or_nothing(win32::u16(app), items, {files, waiter, silent, logon_entry}))
        throw std::runtime_error("the update failed");
    return now_seconds() - start;
}

int compare_update_ways() {
    const std::wstring app = make_install(win32::temporary_folder() + L"updater-benchmark-app\\");
    former_way(app);  // unmeasured: the staged copies' first reads
    all_or_nothing_way(app);
    std::vector<double> former, all_or_nothing, ratio;
    for (int round = 1; round <= 7; ++round) {
        double a = 0, b = 0;
        if (round % 2) {
            a = former_way(app);
            b = all_or_nothing_way(app);
        } else {
            b = all_or_nothing_way(app);
            a = former_way(app);
        }
        former.push_back(a);
        all_or_nothing.push_back(b);
        ratio.push_back(b / a);
        std::printf("round %d: former way %7.1f ms   all or nothing %7.1f ms   ratio %.3f\n", round, a * 1000, b * 1000,
                    b / a);
    }
    std::printf("median (%d files of %zu KiB): former way %7.1f ms   all or nothing %7.1f ms   ratio %.3f\n",
                kUpdateFiles, kUpdateFileSize / 1024, median(former) * 1000, median(all_or_nothing) * 1000,
                median(ratio));
    for (int i = 0; i < kUpdateFiles; ++i) {
        ::DeleteFileW((app + update_file(i)).c_str());
        ::DeleteFileW((app + L"NetUpdate\\" + update_file(i)).c_str());
    }
    ::RemoveDirectoryW((app + L"NetUpdate").c_str());
    ::RemoveDirectoryW(app.c_str());
    return 0;
}

int compare_throughput() {
    const std::wstring folder = win32::temporary_folder();
    const std::wstring source = folder + L"updater-benchmark-source.bin";
    const std::wstring ours = folder + L"updater-benchmark-ours.bin";
    const std::wstring system = folder + L"updater-benchmark-system.bin";
    write_source(source);

    // One unmeasured pass of each, so that neither pays for the source's first write-back.
    mib_per_second(source, ours, replace_file);
    mib_per_second(source, system, copy_file_and_flush);

    std::vector<double> stream, plain, ratio;
    for (int round = 1; round <= 7; ++round) {
        double a = 0, b = 0;
        if (round % 2) {
            a = mib_per_second(source, ours, replace_file);
            b = mib_per_second(source, system, copy_file_and_flush);
        } else {
            b = mib_per_second(source, system, copy_file_and_flush);
            a = mib_per_second(source, ours, replace_file);
        }
        stream.push_back(a);
        plain.push_back(b);
        ratio.push_back(a / b);
        std::printf("round %d: replace_file %7.1f MiB/s   CopyFileW+FlushFileBuffers %7.1f MiB/s   ratio %.3f\n", round,
                    a, b, a / b);
    }
    std::printf("median:  replace_file %7.1f MiB/s   CopyFileW+FlushFileBuffers %7.1f MiB/s   ratio %.3f\n",
                median(stream), median(plain), median(ratio));
    for (const auto& path : {source, ours, system}) ::DeleteFileW(path.c_str());
    return 0;
}

// From just before the rename aside until the rename in has returned: at most this long is the
// name absent; at least as long as the rename in took.
int time_own_rename_window() {
    const std::wstring folder = win32::temporary_folder();
    const std::wstring program = folder + L"updater-benchmark-Kestrow.exe";
    const std::wstring aside = program + L".~1-aside.old", incoming = program + L".~1-1.new";
    write_bytes(program, std::string(2 << 20, 'o'));
    write_bytes(incoming, std::string(2 << 20, 'n'));
    std::vector<double> whole, second;
    for (int round = 0; round < 1000; ++round) {
        const double start = now_seconds();
        updater::rename_file(program, aside);
        const double between = now_seconds();
        updater::rename_file(incoming, program);
        const double end = now_seconds();
        whole.push_back(end - start);
        second.push_back(end - between);
        updater::rename_file(aside, incoming);  // the next round's new file
    }
    std::printf(
        "name absent (1000 rounds): at most %.1f us (median), %.1f us (max); the rename in alone %.1f us "
        "(median)\n",
        median(whole) * 1e6, *std::max_element(whole.begin(), whole.end()) * 1e6, median(second) * 1e6);
    for (const auto& path : {program, incoming}) ::DeleteFileW(path.c_str());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        const std::string mode = argc > 1 ? argv[1] : "";
        if (mode == "--own-rename-window") return time_own_rename_window();
        return mode == "--throughput" ? compare_throughput() : compare_update_ways();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
}
