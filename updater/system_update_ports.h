#pragma once
// The update run's ports on Windows: the index file, process stopping, the pumping waits,
// file replacement (the updater's own file included), the shell launch and the update record.
#include <string>
#include <vector>

#include "process_stopping.h"
#include "updater/core/update_run.h"

namespace updater {

class SystemUpdatePorts : public IndexReader,
                          public ProcessStopper,
                          public Waiter,
                          public FileReplacer,
                          public Launcher,
                          public UpdateRecord {
public:
    // After the fixed delay, terminated processes get this long in all to exit.
    static constexpr DWORD kExitTimeoutMs = 10000;

    SystemUpdatePorts();

    bool exists(const std::u16string& path) override;
    std::vector<std::u16string> read_lines(const std::u16string& path) override;
    void stop_by_name(std::u16string_view name) override;
    std::vector<StoppedProcess> wait_until_stopped() override;
    void delay(std::uint32_t milliseconds) override;
    void handle_pending_messages() override;
    std::u16string full_path(const std::u16string& path) override;
    void replace(const std::u16string& source, const std::u16string& target) override;
    void launch(const std::u16string& program) override;
    void add(const std::vector<std::u16string>& fields) override;

private:
    bool is_own_program(const std::wstring& path) const;

    std::vector<TerminatedProcess> terminated_;
    std::wstring own_program_;
    std::wstring record_path_;
};

}  // namespace updater
