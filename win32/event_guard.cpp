#include "event_guard.h"

#include "message_box.h"
#include "wide.h"

namespace win32 {

void report_exception(HWND owner, const std::exception_ptr& error) noexcept {
    try {
        try {
            std::rethrow_exception(error);
        } catch (const std::exception& e) {
            show_error(owner, from_utf8(e.what()));
        } catch (...) {
            show_error(owner, L"未知错误");
        }
    } catch (...) {
        // The error's text could not be made (no memory): the fixed words, which need none.
        ::MessageBoxW(owner, L"未知错误", application_title().c_str(), MB_OK | MB_ICONERROR);
    }
}

}  // namespace win32
