/*
 * Reads and drives a list view that belongs to another process. The system does not translate the
 * pointers in list view messages between processes, so an LVITEMW and its text buffer are placed
 * in a RemoteBlock there and the results are copied back. Counts and states fit into the message's
 * own values and need no block. WM_GETTEXT is carried across by the system, which lets window_text
 * pass a local buffer.
 */
#include "remote_list_view.h"

#include <commctrl.h>

#include <stdexcept>

namespace test_support {
namespace {

// A block of memory in the list's process, freed when the object goes.
class RemoteBlock {
public:
    RemoteBlock(HWND window, size_t size) : size_(size) {
        DWORD process_id = 0;
        ::GetWindowThreadProcessId(window, &process_id);
        process_ = ::OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, process_id);
        if (!process_) throw std::runtime_error("OpenProcess failed");
        address_ = ::VirtualAllocEx(process_, nullptr, size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
        // The destructor does not run when the constructor throws, so the process handle is closed
        // here by hand.
        if (!address_) {
            ::CloseHandle(process_);
            throw std::runtime_error("VirtualAllocEx failed");
        }
    }
    // A copy would release the same memory and close the same handle twice.
    RemoteBlock(const RemoteBlock&) = delete;
    RemoteBlock& operator=(const RemoteBlock&) = delete;
    ~RemoteBlock() {
        ::VirtualFreeEx(process_, address_, 0, MEM_RELEASE);
        ::CloseHandle(process_);
    }

    char* address() const { return static_cast<char*>(address_); }
    // Offsets are in bytes from the start of the block; the caller keeps offset plus size within
    // it.
    void write(size_t offset, const void* data, size_t size) {
        if (!::WriteProcessMemory(process_, address() + offset, data, size, nullptr))
            throw std::runtime_error("WriteProcessMemory failed");
    }
    void read(size_t offset, void* data, size_t size) const {
        if (!::ReadProcessMemory(process_, address() + offset, data, size, nullptr))
            throw std::runtime_error("ReadProcessMemory failed");
    }

private:
    HANDLE process_ = nullptr;
    void* address_ = nullptr;
    size_t size_;
};

// In characters, with the terminating null included, so a longer cell text arrives cut to 4095
// characters.
constexpr int kTextRoom = 4096;

}  // namespace

int list_view_count(HWND list) { return static_cast<int>(::SendMessageW(list, LVM_GETITEMCOUNT, 0, 0)); }

std::vector<std::wstring> list_view_texts(HWND list, int column) {
    // One block serves all rows: the LVITEMW at offset 0, the text buffer right behind it. The
    // layout of LVITEMW depends on the pointer size, so both processes need the same bitness.
    RemoteBlock block(list, sizeof(LVITEMW) + kTextRoom * sizeof(wchar_t));
    std::vector<std::wstring> texts;
    const int count = list_view_count(list);
    for (int i = 0; i < count; ++i) {
        LVITEMW item{};
        item.mask = LVIF_TEXT;
        item.iItem = i;
        item.iSubItem = column;
        // An address in the list's process, meaningless in this one; the text is fetched with
        // block.read.
        item.pszText = reinterpret_cast<wchar_t*>(block.address() + sizeof(LVITEMW));
        item.cchTextMax = kTextRoom;
        block.write(0, &item, sizeof(item));
        const auto length =
            static_cast<size_t>(::SendMessageW(list, LVM_GETITEMTEXTW, i, reinterpret_cast<LPARAM>(block.address())));
        std::wstring text(length, L'\0');
        if (length) block.read(sizeof(LVITEMW), text.data(), length * sizeof(wchar_t));
        texts.push_back(text);
    }
    return texts;
}

std::vector<bool> list_view_checks(HWND list) {
    std::vector<bool> checks;
    const int count = list_view_count(list);
    for (int i = 0; i < count; ++i) {
        const auto state = static_cast<UINT>(::SendMessageW(list, LVM_GETITEMSTATE, i, LVIS_STATEIMAGEMASK));
        // The state image index sits in bits 12 to 15, where 1 is an empty box and 2 a checked
        // one. A state of 0x2000 shifts to 2 and counts as checked; 0x1000 shifts to 1, and a row
        // without a state image gives 0.
        checks.push_back(((state & LVIS_STATEIMAGEMASK) >> 12) == 2);
    }
    return checks;
}

void list_view_focus(HWND list, int index) {
    RemoteBlock block(list, sizeof(LVITEMW));
    LVITEMW item{};
    // The mask limits the change to these two bits, so the row's check mark stays as it is.
    item.stateMask = LVIS_FOCUSED | LVIS_SELECTED;
    item.state = LVIS_FOCUSED | LVIS_SELECTED;
    block.write(0, &item, sizeof(item));
    ::SendMessageW(list, LVM_SETITEMSTATE, index, reinterpret_cast<LPARAM>(block.address()));
}

namespace {

struct ControlSearch {
    int id;
    HWND found;
};

// A named CALLBACK: the system calls it with the stdcall convention that a 32-bit lambda lacks.
BOOL CALLBACK match_control_id(HWND child, LPARAM param) {
    auto* search = reinterpret_cast<ControlSearch*>(param);
    // TRUE goes on to the next window and FALSE ends the search, so the first match wins.
    // EnumChildWindows also visits the children of children.
    if (::GetDlgCtrlID(child) != search->id) return TRUE;
    search->found = child;
    return FALSE;
}

}  // namespace

HWND find_control(HWND root, int id) {
    ControlSearch search{id, nullptr};
    ::EnumChildWindows(root, match_control_id, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

std::wstring window_text(HWND window) {
    // WM_GETTEXT, so that another process's edit field answers with its current text.
    const auto length = static_cast<int>(::SendMessageW(window, WM_GETTEXTLENGTH, 0, 0));
    // One extra character for the terminating null; the resize then trims the string to the number
    // of characters really copied.
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    text.resize(static_cast<size_t>(
        ::SendMessageW(window, WM_GETTEXT, static_cast<WPARAM>(length + 1), reinterpret_cast<LPARAM>(text.data()))));
    return text;
}

}  // namespace test_support
