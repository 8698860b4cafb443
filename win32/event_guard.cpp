#include "event_guard.h"

#include "message_box.h"
#include "wide.h"

namespace win32 {

void report_exception(HWND owner, const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        show_error(owner, from_utf8(e.what()));
    } catch (...) {
        show_error(owner, L"未知错误");
    }
}

}  // namespace win32
