#pragma once
// The update run's ports on Windows: the index file, process stopping, the pumping waits,
// file replacement and the shell launch.
#include <vector>

#include "updater/core/update_run.h"
#include "win32/unique_handle.h"

namespace updater {

class SystemUpdatePorts : public IndexReader, public ProcessStopper, public Waiter, public FileReplacer, public Launcher {
public:
    // After the fixed delay, terminated processes get this long in all to exit.
    static constexpr DWORD kExitTimeoutMs = 10000;

    bool exists(const std::u16string& path) override;
    std::vector<std::u16string> read_lines(const std::u16string& path) override;
    void stop_by_name(std::u16string_view name) override;
    void wait_until_stopped() override;
    void delay(std::uint32_t milliseconds) override;
    std::u16string full_path(const std::u16string& path) override;
    void replace(const std::u16string& source, const std::u16string& target) override;
    void launch(const std::u16string& program) override;

private:
    std::vector<win32::unique_handle> terminated_;
};

}  // namespace updater
