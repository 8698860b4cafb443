#include "updater/run/logon_recovery.h"

#include "updater/logon/run_key_logon_entry.h"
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

int run_logon_recovery(const std::wstring& program_folder, UpdateRunOnWindows& system) {
    WindowlessView view;
    RunKeyLogonEntry logon_entry(program_folder);
    const UpdatePorts ports{system, system, system, system, view, system, system, logon_entry};
    return recover_at_logon(win32::u16(program_folder), ports) ? 0 : 1;
}

}  // namespace updater
