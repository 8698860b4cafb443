// Throughput of replace_file on a 1 GiB file against CopyFileW followed by FlushFileBuffers
// on the copy, in the same run, alternating which goes first. Both write onto an existing target.
// Run: tools/wine-run.sh build/windows/wine build/windows/bin/updater_copy_benchmark.exe
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "updater/file_replacement.h"
#include "win32/unique_handle.h"
#include "win32/win32_error.h"

namespace {

using updater::replace_file;

// A whole number of write_source's 4 MiB blocks, 256 of them. With another size the last block
// would run past it, and mib_per_second would divide by a size the file does not have.
constexpr std::uint64_t kFileSize = std::uint64_t{1} << 30;

// Counter ticks divided by ticks per second. The zero point is arbitrary, so only the difference
// of two calls means anything.
double now_seconds() {
    LARGE_INTEGER count, frequency;
    ::QueryPerformanceCounter(&count);
    ::QueryPerformanceFrequency(&frequency);
    return static_cast<double>(count.QuadPart) / static_cast<double>(frequency.QuadPart);
}

// The path from GetTempPathW ends with a backslash, which is why main appends file names to it
// directly.
std::wstring temp_folder() {
    wchar_t path[MAX_PATH + 1] = {};
    ::GetTempPathW(MAX_PATH + 1, path);
    return path;
}

void write_source(const std::wstring& path) {
    // Share mode 0 shuts out other opens until the handle closes on return, so the source can be
    // read only after this function has ended.
    win32::unique_handle file(
        ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) win32::throw_last_error(L"create source");
    std::vector<std::uint32_t> block(1 << 20);  // 4 MiB of varying bytes
    // The start value must not be zero: shifts and exclusive-ors of zero give zero for ever. The
    // state runs on from block to block, so the file is not one block repeated.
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

void write_small(const std::wstring& path) {
    win32::unique_handle file(
        ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    DWORD done = 0;
    ::WriteFile(file.get(), "old", 3, &done, nullptr);
}

void copy_file_and_flush(const std::wstring& source, const std::wstring& target) {
    // FALSE lets the copy overwrite the target, which mib_per_second has always created
    // beforehand.
    if (!::CopyFileW(source.c_str(), target.c_str(), FALSE)) win32::throw_last_error(L"CopyFileW");
    // FlushFileBuffers needs a handle with write access; OPEN_EXISTING keeps the bytes just
    // copied.
    win32::unique_handle file(
        ::CreateFileW(target.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file || !::FlushFileBuffers(file.get())) win32::throw_last_error(L"FlushFileBuffers");
}

template <typename Copy>
double mib_per_second(const std::wstring& source, const std::wstring& target, Copy copy) {
    // Puts the target back to a tiny file before the clock starts, so that discarding the previous
    // round's 1 GiB copy is not timed.
    write_small(target);
    const double start = now_seconds();
    copy(source, target);
    const double elapsed = now_seconds() - start;
    // The size comes to 1024 MiB, so a copy that takes 2 seconds yields 512.
    return static_cast<double>(kFileSize) / (1024.0 * 1024.0) / elapsed;
}

// Sorts its own copy, leaving the caller's order alone. Seven values give index 3, the true
// middle; an even count would give the upper of the two middle ones. The list must not be empty.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main() {
    try {
        const std::wstring folder = temp_folder();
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
            // Odd rounds start with replace_file, even rounds with the system copy: four starts
            // against three.
            if (round % 2) {
                a = mib_per_second(source, ours, replace_file);
                b = mib_per_second(source, system, copy_file_and_flush);
            } else {
                b = mib_per_second(source, system, copy_file_and_flush);
                a = mib_per_second(source, ours, replace_file);
            }
            stream.push_back(a);
            plain.push_back(b);
            // Above 1 when replace_file was faster. The last line shows the median of these
            // per-round ratios, which can differ from the ratio of the two medians.
            ratio.push_back(a / b);
            std::printf("round %d: replace_file %7.1f MiB/s   CopyFileW+FlushFileBuffers %7.1f MiB/s   ratio %.3f\n",
                        round, a, b, a / b);
        }
        std::printf("median:  replace_file %7.1f MiB/s   CopyFileW+FlushFileBuffers %7.1f MiB/s   ratio %.3f\n",
                    median(stream), median(plain), median(ratio));
        for (const auto& path : {source, ours, system}) ::DeleteFileW(path.c_str());
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
}
