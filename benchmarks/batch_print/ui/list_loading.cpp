// Loading and showing long hand-off lists in Gravelin's main window, under Wine or Windows.
// For 1,000 and 100,000 entries: showing the window, whose first activation reads the hand-off
// pair, moves and resizes the window, fills the list and deletes the pair, until every part of
// the window has been painted once, which is what a user waits for; then the selection commands
// and the copies rewrite over the whole list, each with a repaint, checked against what the list
// shows. A settings file with an empty list gives the part of the figure that is not the list;
// reading the list file and making the entries are timed alone afterwards, so that the window's
// figure does not follow a read of the same file.
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "batch_print/list/core/print_list.h"
#include "batch_print/outside_names.h"
#include "batch_print/ui/main_window.h"
#include "win32/text_file_reader.h"

namespace {

using Clock = std::chrono::steady_clock;

double milliseconds_since(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void process_pending_messages() {
    MSG message;
    while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }
}

// Paints whatever is still to be painted in the window and its controls; nothing is painted twice.
void paint_pending(HWND window) { ::RedrawWindow(window, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN); }

std::wstring item_text(HWND list, int index) {
    wchar_t text[512] = {};
    LVITEMW item{};
    item.pszText = text;
    item.cchTextMax = 512;
    ::SendMessageW(list, LVM_GETITEMTEXTW, index, reinterpret_cast<LPARAM>(&item));
    return text;
}

bool item_checked(HWND list, int index) {
    return ((::SendMessageW(list, LVM_GETITEMSTATE, index, LVIS_STATEIMAGEMASK) & LVIS_STATEIMAGEMASK) >> 12) == 2;
}

void write_handoff_pair(const std::filesystem::path& folder, int entries) {
    std::ofstream settings(folder / "GravelinPara.Dat", std::ios::binary);
    settings << "D:\\docs\\\r\n100\r\n50\r\n800\r\n600\r\n";
    std::ofstream list(folder / "GravelinData.Dat", std::ios::binary);
    list << "\xEF\xBB\xBF";
    char line[96];
    for (int i = 0; i < entries; ++i) {
        std::snprintf(line, sizeof(line), "   1  \xE6\x96\x87\xE6\xA1\xA3\\report-%06d.docx\r\n", i);  // 文档
        list << line;
    }
}

struct Figures {
    double load_ms = 0;
    double copies_ms = 0;
};

bool measure(const std::filesystem::path& base, int entries, Figures& figures) {
    const auto folder = base / ("list-loading-" + std::to_string(entries));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    write_handoff_pair(folder, entries);
    ::SetEnvironmentVariableW(L"TMP", folder.wstring().c_str());
    ::SetEnvironmentVariableW(L"TEMP", folder.wstring().c_str());

    bool ok = true;
    auto start = Clock::now();
    {
        batch_print::ui::MainWindow form;
        HWND list = nullptr;
        ::EnumChildWindows(
            form.handle(),
            [](HWND child, LPARAM found) -> BOOL {
                if (::GetDlgCtrlID(child) != batch_print::ids::print_list) return TRUE;
                *reinterpret_cast<HWND*>(found) = child;
                return FALSE;
            },
            reinterpret_cast<LPARAM>(&list));

        // Showing activates the window, which loads the hand-off pair; then everything is painted.
        start = Clock::now();
        form.show();
        paint_pending(form.handle());
        const double load_ms = milliseconds_since(start);
        const int shown = ListView_GetItemCount(list);
        figures.load_ms = load_ms;
        if (entries == 0) {
            std::printf("%7d entries: load and show %8.1f ms (the settings file alone)\n", entries, load_ms);
            ok = ok && shown == 0;
        } else {
            start = Clock::now();
            form.on_select_none();
            paint_pending(list);
            const double none_ms = milliseconds_since(start);
            const bool none_ok = !item_checked(list, 0) && !item_checked(list, entries - 1);

            start = Clock::now();
            form.on_invert_selection();
            paint_pending(list);
            const double invert_ms = milliseconds_since(start);
            const bool invert_ok = item_checked(list, 0) && item_checked(list, entries - 1);

            // Uncheck the last entry through the keyboard, then rewrite the copies of the others.
            ListView_SetItemState(list, entries - 1, LVIS_FOCUSED | LVIS_SELECTED, LVIS_FOCUSED | LVIS_SELECTED);
            ::SendMessageW(list, WM_KEYDOWN, VK_SPACE, 0);
            start = Clock::now();
            form.reset_copies(25);
            paint_pending(list);
            const double copies_ms = milliseconds_since(start);
            figures.copies_ms = copies_ms;
            const bool copies_ok =
                item_text(list, 0).rfind(L"  25  ", 0) == 0 && item_text(list, entries - 2).rfind(L"  25  ", 0) == 0 &&
                item_text(list, entries - 1).rfind(L"   1  ", 0) == 0 && !item_checked(list, entries - 1);
            process_pending_messages();

            ok = ok && shown == entries && none_ok && invert_ok && copies_ok &&
                 !std::filesystem::exists(folder / "GravelinData.Dat");
            std::printf(
                "%7d entries: load and show %8.1f ms | select none %6.1f ms | invert %6.1f ms | "
                "copies of checked %6.1f ms | %s\n",
                entries, load_ms, none_ms, invert_ms, copies_ms, ok ? "list checked" : "LIST WRONG");
        }
    }

    // The parts that need no window: reading and decoding the list file, making the entries.
    write_handoff_pair(folder, entries);
    start = Clock::now();
    auto list_text = win32::read_text_file((folder / "GravelinData.Dat").wstring());
    const double read_ms = milliseconds_since(start);
    start = Clock::now();
    const auto entries_made = batch_print::print_list_from_text(std::move(list_text));
    const double make_ms = milliseconds_since(start);
    std::printf("%7d entries: read and decode %6.1f ms | make entries %6.1f ms\n", entries, read_ms, make_ms);
    ok = ok && entries_made.size() == static_cast<size_t>(entries);

    std::filesystem::remove_all(folder);
    return ok;
}

}  // namespace

int main() {
    INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_STANDARD_CLASSES | ICC_LISTVIEW_CLASSES};
    ::InitCommonControlsEx(&controls);
    const auto base = std::filesystem::temp_directory_path();
    const int sizes[] = {0, 1000, 100000};
    constexpr int kRounds = 11;
    std::vector<double> load[3];
    bool ok = true;
    for (int round = 0; round < kRounds; ++round) {
        for (int i = 0; i < 3; ++i) {
            Figures figures;
            ok = measure(base, sizes[i], figures) && ok;
            load[i].push_back(figures.load_ms);
        }
    }
    // Medians; the settings file alone (window moved and resized) is the part that is not the list.
    const auto median = [](std::vector<double> values) {
        std::sort(values.begin(), values.end());
        return values[values.size() / 2];
    };
    std::printf("\nmedian of %d: load and show  0: %.1f ms | 1,000: %.1f ms | 100,000: %.1f ms\n", kRounds,
                median(load[0]), median(load[1]), median(load[2]));
    std::printf("the entries' own part (minus the settings alone): 1,000: %.1f ms | 100,000: %.1f ms\n",
                median(load[1]) - median(load[0]), median(load[2]) - median(load[0]));
    // On a shared machine the other processes only ever add time; the fastest round shows the cost
    // of the work itself.
    const auto fastest = [](const std::vector<double>& values) {
        return *std::min_element(values.begin(), values.end());
    };
    std::printf("fastest of %d: load and show  0: %.1f ms | 1,000: %.1f ms | 100,000: %.1f ms\n", kRounds,
                fastest(load[0]), fastest(load[1]), fastest(load[2]));
    return ok ? 0 : 1;
}
