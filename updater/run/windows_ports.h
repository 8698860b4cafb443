#pragma once
// The update run's ports on Windows, each the class of its concern, for one program folder.
#include <string>

#include "updater/index/index_file_reader.h"
#include "updater/logon/run_key_logon_entry.h"
#include "updater/processes/process_stopping.h"
#include "updater/record/update_record_file.h"
#include "updater/replacement/windows_file_system.h"
#include "updater/run/core/update_ports.h"
#include "updater/run/program_launching.h"
#include "updater/waiting/waits_handling_messages.h"

namespace updater {

class WindowsPorts {
public:
    explicit WindowsPorts(const std::wstring& program_folder) : logon_entry_(program_folder) {}

    // Every port, the run showing itself in view.
    UpdatePorts with_view(UpdateView& view) {
        return {index_, processes_, waiter_, files_, view, launcher_, record_, logon_entry_};
    }

private:
    IndexFileReader index_;
    TerminatingProcessStopper processes_;
    MessageHandlingWaiter waiter_;
    WindowsFileSystem files_;
    ShellLauncher launcher_;
    UpdateRecordFile record_;
    RunKeyLogonEntry logon_entry_;
};

}  // namespace updater
