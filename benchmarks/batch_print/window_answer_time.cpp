// How long Gravelin's main window takes to answer while an interactive run prints, as the
// user's system sees it: this program sends the window WM_NULL every 20 ms from a thread of its
// own and records each round trip, from the confirmation's Yes until the print button is back.
// It drives Gravelin.exe from outside only (hand-off files, the window by its class, the print
// button and the message boxes), so it measures any version of the program.
//
//   window_answer_time PICTURE_FOLDER
//
// runs two scenarios, each in a Gravelin of its own: two 24 MP pictures (photo-1.jpg and
// photo-2.jpg in PICTURE_FOLDER, a Windows path) on the default printer, and a slow Word print
// (the Word stand-in takes 1.5 s a copy). Each prints its sample count, the maximum and the
// 99th percentile. tools/measure-window-answer.sh prepares the printer, the pictures and the
// stand-ins, and runs it under Wine.
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <exception>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "batch_print/outside_names.h"
#include "child_process.h"
#include "eventually.h"
#include "office_stand_ins.h"
#include "remote_list_view.h"
#include "scratch_folder.h"
#include "test_printer.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
namespace ids = batch_print::ids;

constexpr auto kProbeInterval = 20ms;
constexpr UINT kProbeGiveUpMs = 60'000;  // far beyond anything worth measuring
constexpr auto kRunTimeout = 10min;
constexpr auto kIdleProbe = 1s;

struct Sample {
    double sent_after_seconds = 0;  // since the probe began
    double milliseconds = 0;
    bool answered = false;
};

// Sends WM_NULL to the window every 20 ms (measured from one send to the next; a send that takes
// longer is followed by the next at once) until stopped.
class AnswerProbe {
public:
    explicit AnswerProbe(HWND window) : window_(window), thread_([this] { run(); }) {}
    AnswerProbe(const AnswerProbe&) = delete;
    AnswerProbe& operator=(const AnswerProbe&) = delete;
    ~AnswerProbe() { stop(); }

    std::vector<Sample> stop() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        woken_.notify_one();
        if (thread_.joinable()) thread_.join();
        return samples_;
    }

private:
    void run() {
        const auto began = Clock::now();
        std::unique_lock lock(mutex_);
        while (!stopping_) {
            lock.unlock();
            const auto sent = Clock::now();
            DWORD_PTR result = 0;
            const bool answered =
                ::SendMessageTimeoutW(window_, WM_NULL, 0, 0, SMTO_NORMAL, kProbeGiveUpMs, &result) != 0;
            const std::chrono::duration<double, std::milli> round_trip = Clock::now() - sent;
            lock.lock();
            samples_.push_back({std::chrono::duration<double>(sent - began).count(), round_trip.count(), answered});
            woken_.wait_until(lock, sent + kProbeInterval, [this] { return stopping_; });
        }
    }

    HWND window_;
    std::mutex mutex_;
    std::condition_variable woken_;
    bool stopping_ = false;
    std::vector<Sample> samples_;
    std::thread thread_;
};

std::string utf8(const std::wstring& text) { return test_support::utf8(text); }

// The text the window system holds for another process's window: read without sending it a
// message, so the reading neither waits for Gravelin nor adds to what the probe measures.
std::wstring held_text(HWND window) {
    wchar_t text[512] = {};
    ::GetWindowTextW(window, text, 512);
    return text;
}

struct Scenario {
    const char* name;
    std::wstring document_folder;
    std::vector<std::string> entries;  // the print list's lines
};

struct RunSeen {
    std::vector<Sample> idle;  // before the print button is pressed
    std::vector<Sample> samples;
    double box_going_ms = 0;  // from the confirmation's Yes until the box was gone
    double seconds = 0;       // from then to the end of the run
    std::wstring summary;     // the progress text at the end
    int boxes_answered = 0;
};

void write_handoff(const test_support::ScratchFolder& temp, const Scenario& scenario) {
    // The page pair of an interactive run ("0"): folder, flag, window position and size, A4.
    std::string settings = "\xEF\xBB\xBF";
    for (const std::wstring& line :
         {scenario.document_folder, std::wstring(L"0"), std::wstring(L"40"), std::wstring(L"30"), std::wstring(L"700"),
          std::wstring(L"500"), std::wstring(L"210"), std::wstring(L"297")})
        settings += utf8(line) + "\r\n";
    test_support::write_file(temp.file(L"GravelinParaSP.Dat"), settings);
    std::string list;
    for (const auto& entry : scenario.entries) list += entry + "\r\n";
    test_support::write_file(temp.file(L"GravelinDataSP.Dat"), list);
}

std::wstring gravelin_program() {
    wchar_t path[MAX_PATH] = {};
    ::GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder(path);
    return folder.substr(0, folder.find_last_of(L'\\') + 1) + L"Gravelin.exe";
}

[[noreturn]] void fail(const std::string& what) { throw std::runtime_error(what); }

// Starts Gravelin on the scenario's list, presses print, answers the confirmation with Yes and
// measures until the run has ended; then closes Gravelin as the user would.
RunSeen measure_interactive_run(const Scenario& scenario) {
    test_support::ScratchFolder temp;
    write_handoff(temp, scenario);
    auto folder = temp.path();
    folder.pop_back();  // the system adds the separator
    test_support::ChildProcess gravelin(gravelin_program(), {{L"TMP", folder}, {L"TEMP", folder}});
    HWND main = gravelin.wait_for_window(batch_print::ui::kMainWindowClass, 60s);
    if (!main) fail("Gravelin's main window did not appear");
    HWND button = test_support::find_control(main, ids::print_button);
    HWND progress = test_support::find_control(main, ids::progress_text);
    HWND list = test_support::find_control(main, ids::print_list);
    if (!button || !progress || !list) fail("Gravelin's window lacks its print button, progress text or list");
    if (!test_support::eventually(
            [&] { return test_support::list_view_count(list) == static_cast<int>(scenario.entries.size()); }, 30s))
        fail("Gravelin did not show the handed-over list");

    RunSeen seen;
    // The same probe on the idle window first: what the probe itself costs, for comparison.
    {
        AnswerProbe idle_probe(main);
        std::this_thread::sleep_for(kIdleProbe);
        seen.idle = idle_probe.stop();
    }

    ::PostMessageW(main, WM_COMMAND, MAKEWPARAM(ids::print_button, BN_CLICKED), reinterpret_cast<LPARAM>(button));
    HWND confirmation = gravelin.wait_for_message_box(30s);
    if (!confirmation) fail("no confirmation appeared");
    test_support::press_button(confirmation, IDYES);
    // The box's own going is the system's, not the run's: under Wine without a window manager
    // (Xvfb) hiding a window waits up to 2 s for one. Timed apart, and the probe starts after it.
    const auto answered_at = Clock::now();
    if (!test_support::eventually([&] { return !::IsWindow(confirmation); }, 30s)) fail("the confirmation did not go");
    seen.box_going_ms = std::chrono::duration<double, std::milli>(Clock::now() - answered_at).count();

    HWND last_box = confirmation;
    const auto measured_from = Clock::now();
    AnswerProbe probe(main);
    // The button reads the same before and after the run: its end counts only once it has begun.
    bool begun = false;
    const bool ended = test_support::eventually(
        [&] {
            if (HWND box = gravelin.wait_for_message_box(0ms); box && box != last_box) {
                test_support::press_button(box, IDOK);  // a picture failure, counted and reported
                ++seen.boxes_answered;
                last_box = box;
            }
            const auto button_text = held_text(button);
            const auto progress_text = held_text(progress);
            begun = begun || button_text == batch_print::ui::kStopPrintButtonText ||
                    progress_text.starts_with(L"正在打印") || progress_text.starts_with(L"完成");
            return begun && button_text == batch_print::ui::kPrintButtonText && progress_text.starts_with(L"完成");
        },
        kRunTimeout);
    seen.samples = probe.stop();
    seen.seconds = std::chrono::duration<double>(Clock::now() - measured_from).count();
    if (!ended) fail(begun ? "the run did not end" : "the run did not begin");
    seen.summary = held_text(progress);

    ::PostMessageW(main, WM_CLOSE, 0, 0);
    if (!gravelin.wait_for_exit(120s)) fail("Gravelin did not close");
    return seen;
}

struct Figures {
    std::size_t samples = 0;
    std::size_t unanswered = 0;
    double maximum = 0;
    double p99 = 0;
    double median = 0;
};

// Nearest-rank percentiles of the round trips.
Figures figures_of(const std::vector<Sample>& samples) {
    Figures figures;
    std::vector<double> times;
    for (const auto& sample : samples) {
        times.push_back(sample.milliseconds);
        if (!sample.answered) ++figures.unanswered;
    }
    figures.samples = times.size();
    if (times.empty()) return figures;
    std::sort(times.begin(), times.end());
    figures.maximum = times.back();
    const auto rank = [&](double fraction) {
        const auto index =
            static_cast<std::size_t>(std::max(1.0, fraction * static_cast<double>(times.size()) + 0.999999));
        return times[std::min(index, times.size()) - 1];
    };
    figures.p99 = rank(0.99);
    figures.median = rank(0.5);
    return figures;
}

// Where the run kept the window from answering: each answer over the goal's maximum, in order.
void print_long_answers(const std::vector<Sample>& samples) {
    constexpr double kLongMs = 250;
    constexpr std::size_t kShown = 8;
    std::vector<Sample> long_ones;
    for (const auto& sample : samples)
        if (sample.milliseconds > kLongMs) long_ones.push_back(sample);
    if (long_ones.empty()) return;
    std::printf("\n%-20s %zu answers over %.0f ms:", "", long_ones.size(), kLongMs);
    for (std::size_t i = 0; i < long_ones.size() && i < kShown; ++i)
        std::printf("%s %.0f ms sent at %.1f s", i ? "," : "", long_ones[i].milliseconds,
                    long_ones[i].sent_after_seconds);
    if (long_ones.size() > kShown) std::printf(", ...");
}

void report(const char* name, const RunSeen& seen, const std::string& checked) {
    const Figures figures = figures_of(seen.samples);
    std::printf("%-20s samples %zu  max %.1f ms  p99 %.1f ms  median %.1f ms", name, figures.samples, figures.maximum,
                figures.p99, figures.median);
    if (figures.unanswered) std::printf("  (%zu not answered within %u ms)", figures.unanswered, kProbeGiveUpMs);
    print_long_answers(seen.samples);
    const Figures idle = figures_of(seen.idle);
    std::printf("\n%-20s idle before the press: samples %zu  max %.1f ms", "", idle.samples, idle.maximum);
    std::printf("\n%-20s the confirmation took %.0f ms to go after its Yes", "", seen.box_going_ms);
    std::printf("\n%-20s run of %.1f s: %s; %s", "", seen.seconds, utf8(seen.summary).c_str(), checked.c_str());
    if (seen.boxes_answered) std::printf("; %d message boxes answered", seen.boxes_answered);
    std::printf("\n");
    std::fflush(stdout);
}

void measure_pictures(const std::wstring& picture_folder) {
    const test_printer::TestPrinter printer;
    const std::size_t jobs_before = printer.jobs().size();
    const RunSeen seen = measure_interactive_run(
        {"two 24 MP pictures", picture_folder + L"\\", {"   1  photo-1.jpg", "   1  photo-2.jpg"}});
    const std::size_t jobs = printer.jobs().size() - jobs_before;
    report("two 24 MP pictures", seen, std::to_string(jobs) + " print jobs");
    if (jobs != 2) fail("the pictures were not both printed");
}

void measure_slow_word_print() {
    if (!office_stand_ins::register_stand_ins()) fail("the Office stand-ins could not be registered");
    const office_stand_ins::StandInLog log;  // named in this process's environment, which Gravelin inherits
    const test_support::ScratchFolder documents;
    test_support::write_file(documents.file(L"SLOW-PRINT.doc"), "content");
    const RunSeen seen = measure_interactive_run({"slow Word print", documents.path(), {"   2  SLOW-PRINT.doc"}});
    const auto slow_prints = office_stand_ins::entries_of(log.entries(), "slow").size();
    report("slow Word print", seen, std::to_string(slow_prints) + " slow prints of 1.5 s");
    if (slow_prints != 2) fail("Word did not print both copies slowly");
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: window_answer_time PICTURE_FOLDER (holding photo-1.jpg and photo-2.jpg)\n");
        return 2;
    }
    try {
        std::printf("Gravelin's main window, answer time of WM_NULL sent every %lld ms during an interactive run:\n",
                    static_cast<long long>(kProbeInterval.count()));
        measure_pictures(argv[1]);
        measure_slow_word_print();
        return 0;
    } catch (const std::exception& error) {
        std::fflush(stdout);
        std::fprintf(stderr, "window_answer_time: %s\n", error.what());
        return 1;
    }
}
