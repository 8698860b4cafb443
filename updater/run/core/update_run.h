#pragma once
// The update run: set right an update that was ended midway, stop the suite's programs,
// replace the installed files named in the index with their staged copies (all or nothing),
// report, restart the main program. Sequenced here against small ports that the Windows layer
// implements (update_ports.h).
#include <cstdint>
#include <string>

#include "updater/outside_names.h"
#include "updater/run/core/update_ports.h"

namespace updater {

inline constexpr std::uint32_t kStopDelayMs = 2000;
inline constexpr std::uint32_t kLaunchDelayMs = 1000;

enum class UpdateOutcome { NoIndex, IndexUnreadable, CopyFailed, RecoveryFailed, Completed };

// program_folder ends with its separator.
UpdateOutcome run_update(const std::u16string& program_folder, const UpdatePorts& ports);

// Started at logon by the entry of an update that was ended midway: sets the folder right as the
// update run's start does (then removes what earlier runs left beside the files), and nothing
// else; without a journal only the entry goes. Nothing is shown unless the folder cannot be set
// right, and nothing is started. False then.
bool recover_at_logon(const std::u16string& program_folder, const UpdatePorts& ports);

}  // namespace updater
