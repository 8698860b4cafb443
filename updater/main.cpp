#include <windows.h>
#include <objbase.h>

#include <exception>

#include "uMain.h"
#include "win32/message_box.h"
#include "win32/wide.h"

namespace {

// The shell launch may hand its work to COM components on this thread.
class ComApartment {
public:
    ComApartment() : ok_(SUCCEEDED(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE))) {}
    ComApartment(const ComApartment&) = delete;
    ComApartment& operator=(const ComApartment&) = delete;
    ~ComApartment() {
        if (ok_) ::CoUninitialize();
    }

private:
    bool ok_;
};

int run_message_loop() {
    MSG message;
    while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }
    return static_cast<int>(message.wParam);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int show) {
    win32::set_application_title(L"Kestrow");
    ComApartment com;
    try {
        TfrmMain form(instance);
        ::ShowWindow(form.handle(), show);
        ::UpdateWindow(form.handle());
        return run_message_loop();
    } catch (const std::exception& error) {
        win32::show_error(nullptr, win32::from_utf8(error.what()));
        return 1;
    }
}
