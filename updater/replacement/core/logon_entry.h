#pragma once
// The current user's logon entry that starts the updater at the next logon to set right an
// update that was ended midway (a crash, Task Manager, a power cut). The replacement adds it
// before it writes its journal and removes it once the folder is whole: a port that the Windows
// layer implements (updater/logon/) and the tests fake.
namespace updater {

// Both throw on failure.
class LogonEntry {
public:
    virtual ~LogonEntry() = default;
    virtual void add() = 0;
    virtual void remove() = 0;  // nothing to do when there is none
};

}  // namespace updater
