#pragma once
// The logon entry on Windows: a value of the current user's Run key, which the shell runs at
// every logon, that starts this Kestrow.exe with the logon recovery's argument.
#include <string>

#include "updater/replacement/core/logon_entry.h"

namespace updater {

class RunKeyLogonEntry : public LogonEntry {
public:
    // The value's name follows from the program folder's key, so that every spelling of one
    // folder gives one entry; the command names this program's own path.
    explicit RunKeyLogonEntry(const std::wstring& program_folder);

    void add() override;
    void remove() override;

private:
    std::wstring value_name_;
};

// True when the command line holds exactly the logon recovery's argument.
bool started_for_logon_recovery();

}  // namespace updater
