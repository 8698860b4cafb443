// Loading and showing long hand-off lists in Gravelin's main window, under Wine or Windows.
// For 1,000 and 100,000 entries: the first activation (reading the hand-off pair, filling the
// list, deleting the pair) plus the first paint; then the selection commands and the copies
// rewrite over the whole list, each with a repaint, checked against what the list shows.
#include <windows.h>
#include <commctrl.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "batch_print/control_ids.h"
#include "batch_print/uMain.h"

namespace {

using Clock = std::chrono::steady_clock;

double milliseconds_since(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Drains this thread's queue and returns as soon as it is empty, where a GetMessageW loop would
// block waiting for more.
void process_pending_messages() {
    MSG message;
    while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }
}

// RDW_UPDATENOW makes the window and its children paint before the call returns, so a clock read
// afterwards includes the drawing.
void paint_now(HWND window) {
    ::RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
}

// The zeroed item leaves iSubItem at 0, so this reads the first column; text beyond 511 characters
// is cut off.
std::wstring item_text(HWND list, int index) {
    wchar_t text[512] = {};
    LVITEMW item{};
    item.pszText = text;
    item.cchTextMax = 512;
    ::SendMessageW(list, LVM_GETITEMTEXTW, index, reinterpret_cast<LPARAM>(&item));
    return text;
}

// A list view keeps the state image index in bits 12 to 15, and its check boxes use image 1 for
// unchecked and 2 for checked: 0x2000 >> 12 is 2.
bool item_checked(HWND list, int index) {
    return ((::SendMessageW(list, LVM_GETITEMSTATE, index, LVIS_STATEIMAGEMASK) & LVIS_STATEIMAGEMASK) >> 12) == 2;
}

// Both streams close on return, so the files are complete before the form is built. Entry 7
// becomes "   1  ", the folder name, then "\report-000007.docx".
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

bool measure(int entries) {
    const auto folder = std::filesystem::temp_directory_path() / ("list-loading-" + std::to_string(entries));
    // Clears what an interrupted earlier run may have left, so the pair is the only content.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    write_handoff_pair(folder, entries);
    ::SetEnvironmentVariableW(L"TMP", folder.wstring().c_str());
    ::SetEnvironmentVariableW(L"TEMP", folder.wstring().c_str());

    bool ok = true;
    {
        // The inner block destroys the form before the folder is removed below.
        TfrmMain form(::GetModuleHandleW(nullptr));
        HWND list = nullptr;
        ::EnumChildWindows(
            form.handle(),
            [](HWND child, LPARAM found) -> BOOL {
                if (::GetDlgCtrlID(child) != batch_print::ids::ListFiles) return TRUE;
                *reinterpret_cast<HWND*>(found) = child;
                // FALSE ends the enumeration at the first match; list stays null if no child has
                // the id.
                return FALSE;
            },
            reinterpret_cast<LPARAM>(&list));

        // Showing activates the window, which loads the hand-off pair; then everything is painted.
        auto start = Clock::now();
        form.Show();
        paint_now(form.handle());
        const double load_ms = milliseconds_since(start);
        // Read after the clock has stopped, as are the checks below, so verification adds nothing
        // to the timings.
        const int shown = ListView_GetItemCount(list);

        start = Clock::now();
        form.N2Click();
        paint_now(list);
        const double none_ms = milliseconds_since(start);
        // The first and last entries stand in for the whole list.
        const bool none_ok = !item_checked(list, 0) && !item_checked(list, entries - 1);

        start = Clock::now();
        form.N3Click();
        paint_now(list);
        const double invert_ms = milliseconds_since(start);
        // Inverting follows select none, so both ends must now be checked.
        const bool invert_ok = item_checked(list, 0) && item_checked(list, entries - 1);

        // Uncheck the last entry through the keyboard, then rewrite the copies of the others.
        ListView_SetItemState(list, entries - 1, LVIS_FOCUSED | LVIS_SELECTED, LVIS_FOCUSED | LVIS_SELECTED);
        ::SendMessageW(list, WM_KEYDOWN, VK_SPACE, 0);
        start = Clock::now();
        form.ResetCopies(25);
        paint_now(list);
        const double copies_ms = milliseconds_since(start);
        // rfind from position 0 is a prefix test. With 1,000 entries, 0 and 998 must show 25
        // copies, while the unchecked 999 keeps its 1.
        const bool copies_ok = item_text(list, 0).rfind(L"  25  ", 0) == 0 &&
                               item_text(list, entries - 2).rfind(L"  25  ", 0) == 0 &&
                               item_text(list, entries - 1).rfind(L"   1  ", 0) == 0 && !item_checked(list, entries - 1);
        // Handles what the steps posted while the form still exists, outside the timings.
        process_pending_messages();

        ok = shown == entries && none_ok && invert_ok && copies_ok &&
             !std::filesystem::exists(folder / "GravelinData.Dat");
        std::printf("%7d entries: load and show %8.1f ms | select none %6.1f ms | invert %6.1f ms | "
                    "copies of checked %6.1f ms | %s\n",
                    entries, load_ms, none_ms, invert_ms, copies_ms, ok ? "list checked" : "LIST WRONG");
    }
    std::filesystem::remove_all(folder);
    return ok;
}

}  // namespace

int main() {
    INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_STANDARD_CLASSES | ICC_LISTVIEW_CLASSES};
    ::InitCommonControlsEx(&controls);
    bool ok = true;
    for (int round = 0; round < 3; ++round) {
        // measure stands left of && so that it still runs after an earlier failure.
        ok = measure(1000) && ok;
        ok = measure(100000) && ok;
    }
    return ok ? 0 : 1;
}
