#pragma once
// The update run's ports on Windows: the index file, process stopping, the waits that handle messages, the
// update's file operations and journal, the shell launch and the update record.
#include <string>
#include <vector>

#include "updater/processes/process_stopping.h"
#include "updater/replacement/windows_file_system.h"
#include "updater/run/core/update_run.h"

namespace updater {

class UpdateRunOnWindows : public IndexReader,
                           public ProcessStopper,
                           public Waiter,
                           public FileSystem,
                           public Launcher,
                           public UpdateRecord {
public:
    // After the fixed delay, terminated processes get this long in all to exit.
    static constexpr DWORD kExitTimeoutMs = 10000;

    UpdateRunOnWindows();

    bool exists(const std::u16string& path) override;
    std::vector<std::u16string> read_lines(const std::u16string& path) override;
    void stop_by_name(std::u16string_view name) override;
    std::vector<StoppedProcess> wait_until_stopped() override;
    void delay(std::uint32_t milliseconds) override;
    void handle_pending_messages() override;
    std::u16string full_path(const std::u16string& path) override;
    std::uint32_t process_id() override;
    bool copy_beside(const std::u16string& source, const std::u16string& copy, const std::u16string& target) override;
    void rename(const std::u16string& from, const std::u16string& to) override;
    void replace(const std::u16string& from, const std::u16string& to) override;
    void keep_as_backup(const std::u16string& target, const std::u16string& backup) override;
    bool same_file(const std::u16string& a, const std::u16string& b) override;
    void remove(const std::u16string& path) override;
    void hide(const std::u16string& path) override;
    void write_journal(const std::u16string& path, const std::vector<std::u16string>& lines) override;
    void append_to_journal(const std::u16string& path, const std::u16string& line) override;
    std::optional<std::vector<std::u16string>> read_journal(const std::u16string& path) override;
    void remove_leftovers(const std::u16string& folder) override;
    void launch(const std::u16string& program) override;
    void add(const std::vector<std::u16string>& fields) override;

private:
    std::vector<TerminatedProcess> terminated_;
    LineAppender journal_appender_;
    std::wstring record_path_;
};

}  // namespace updater
