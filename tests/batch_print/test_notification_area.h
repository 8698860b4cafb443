#pragma once
// A notification area of the test's own. Under Wine, Shell_NotifyIconW finds the window of class
// Shell_TrayWnd and sends it each call as WM_COPYDATA: the NIM_* code in dwData and the icon's
// data in Wine's own fixed layout. This window is made after Wine's explorer made its one, on top
// of it, so it is found first; a thread of its own takes the calls, keeps those whose size and
// window check out, and answers them as an area does that holds the icons it accepted (or
// refuses them all).
#include <windows.h>

#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace gravelin_test {

struct IconCall {
    DWORD code = 0;  // NIM_ADD, NIM_MODIFY, NIM_DELETE, NIM_SETFOCUS, NIM_SETVERSION
    HWND owner = nullptr;
    UINT id = 0;
    UINT flags = 0;  // NIF_*
    UINT callback_message = 0;
    std::wstring tip;
    std::wstring info_title;
    std::wstring info;
    DWORD info_flags = 0;  // NIIF_*
    bool accepted = false;
};

class TestNotificationArea {
public:
    // Accept: an add of an icon that the area does not hold, and every other call for one it holds.
    enum class Answer { Accept, Refuse };
    explicit TestNotificationArea(Answer answer);
    TestNotificationArea(const TestNotificationArea&) = delete;
    TestNotificationArea& operator=(const TestNotificationArea&) = delete;
    ~TestNotificationArea();

    // Shell_NotifyIconW would find this window before any other notification area.
    bool found_first() const;
    std::vector<IconCall> calls() const;
    // Calls whose data was too short for the layout, or named another window than the sender.
    int refused_calls() const;

    // As a new taskbar after Explorer's restart: the icons it held are gone.
    void forget_icons();
    // Deletes are refused, the icon staying; then the answer to every call.
    void refuse_deletes();
    // The next `count` changes of an icon it holds are refused, as a busy area refuses them.
    void refuse_changes(int count);
    void set_answer(Answer answer);
    // How many icons it holds now.
    std::size_t icons_held() const;

    // What the shell sends the icon's owner: an event (WM_CONTEXTMENU, NIN_BALLOONUSERCLICK...) in
    // the form of version 4, which this area accepts.
    static void send_event(const IconCall& added, UINT event);

private:
    static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
    LRESULT on_copy_data(HWND sender, const COPYDATASTRUCT& data);
    void run();

    bool answer(const IconCall& call);

    HWND window_ = nullptr;
    mutable std::mutex mutex_;
    Answer answer_;
    bool refuse_deletes_ = false;
    int changes_to_refuse_ = 0;
    std::set<std::pair<HWND, UINT>> icons_;
    std::vector<IconCall> calls_;
    int refused_ = 0;
    HANDLE ready_ = nullptr;
    std::thread thread_;
};

// The tips the icon showed, in order (the NIF_TIP calls).
std::vector<std::wstring> tips(const std::vector<IconCall>& calls);
// The calls that showed a notice (NIF_INFO with a text).
std::vector<IconCall> notices(const std::vector<IconCall>& calls);

}  // namespace gravelin_test
