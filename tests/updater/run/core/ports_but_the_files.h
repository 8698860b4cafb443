#pragma once
// The update run's ports but its file system, in one object that a test's fake derives from and
// fills in; the record keeps each line with its fields joined by " | ".
#include <string>
#include <vector>

#include "common/utf.h"
#include "updater/run/core/update_ports.h"

namespace updater_tests {

class PortsButTheFiles : public updater::IndexReader,
                         public updater::ProcessStopper,
                         public updater::Waiter,
                         public updater::UpdateView,
                         public updater::Launcher,
                         public updater::UpdateRecord,
                         public updater::LogonEntry {
public:
    updater::UpdatePorts ports_with(updater::FileSystem& files) {
        return {*this, *this, *this, files, *this, *this, *this, *this};
    }

    void add(const std::vector<std::u16string>& fields) override {
        std::string line;
        for (const auto& field : fields) line += (line.empty() ? "" : " | ") + text::utf16_to_utf8(field);
        record.push_back(line);
    }

    std::vector<std::string> record;
};

}  // namespace updater_tests
