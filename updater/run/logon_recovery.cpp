#include "updater/run/logon_recovery.h"

#include "updater/run/core/update_run.h"
#include "updater/run/windows_ports.h"
#include "win32/message_box.h"
#include "win32/wide.h"

namespace updater {
namespace {

// Nothing to see but the failure message, which has no window to belong to.
class WindowlessView : public UpdateView {
public:
    void show_hint(std::u16string_view) override {}
    void show_message(std::u16string_view text) override { win32::show_information(nullptr, win32::wide(text)); }
    void close() override {}
};

}  // namespace

int run_logon_recovery(const std::wstring& program_folder) {
    WindowsPorts ports(program_folder);
    WindowlessView view;
    return recover_at_logon(win32::u16(program_folder), ports.with_view(view)) ? 0 : 1;
}

}  // namespace updater
