#pragma once
// The ports of the update run: small interfaces that the Windows layer implements and the
// tests fake.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "updater/replacement/core/file_system.h"

namespace updater {

class IndexReader {
public:
    virtual ~IndexReader() = default;
    virtual bool exists(const std::u16string& path) = 0;
    // Lines with the suite's text-file rule; throws when the file cannot be read (FileFailed,
    // or any other exception for a failure no retry can mend).
    virtual std::vector<std::u16string> read_lines(const std::u16string& path) = 0;
};

struct StoppedProcess {
    std::u16string image_name;
    std::uint32_t id = 0;
    bool exited = false;  // within the stopper's time
};

class ProcessStopper {
public:
    virtual ~ProcessStopper() = default;
    // Terminates every process whose executable file name contains the name.
    virtual void stop_by_name(std::u16string_view name) = 0;
    // Returns once the terminated processes have exited, or the stopper gives up on them;
    // gives every process terminated since the last call.
    virtual std::vector<StoppedProcess> wait_until_stopped() = 0;
};

class Waiter {
public:
    virtual ~Waiter() = default;
    // Waits while the window keeps handling its messages.
    virtual void delay(std::uint32_t milliseconds) = 0;
    // Handles the window messages already queued, then returns.
    virtual void handle_pending_messages() = 0;
};

// The update record: one line of fields per call (the time is added by the record).
class UpdateRecord {
public:
    virtual ~UpdateRecord() = default;
    virtual void add(const std::vector<std::u16string>& fields) = 0;
};

// What the update run shows: its window.
class UpdateView {
public:
    virtual ~UpdateView() = default;
    virtual void show_hint(std::u16string_view text) = 0;
    // An information box that waits for the user.
    virtual void show_message(std::u16string_view text) = 0;
    virtual void close() = 0;
};

class Launcher {
public:
    virtual ~Launcher() = default;
    // Throws when the program could not be started.
    virtual void launch(const std::u16string& program) = 0;
};

// The current user's logon entry that starts the updater at the next logon to set right an
// update that was ended midway (a crash, Task Manager, a power cut). Both throw on failure.
class LogonEntry {
public:
    virtual ~LogonEntry() = default;
    virtual void add() = 0;
    virtual void remove() = 0;  // nothing to do when there is none
};

struct UpdatePorts {
    IndexReader& index;
    ProcessStopper& processes;
    Waiter& waiter;
    FileSystem& files;
    UpdateView& view;
    Launcher& launcher;
    UpdateRecord& record;
    LogonEntry& logon_entry;
};

}  // namespace updater
