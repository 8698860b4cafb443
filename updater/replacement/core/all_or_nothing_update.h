#pragma once
// Replacing the installed files all or nothing. First every line is checked and every staged
// file copied beside its target under a new name and flushed, while no installed file is
// touched. Then a journal is written and each target replaced by its copy in one step, its old
// file kept under a second name as the backup, so that no target's name is ever absent (but the
// running updater's own, between its two renames); a failure puts every backup back the same
// way. An updater that finds a journal when it starts was ended midway: it sets the folder right
// before anything else.
#include <functional>
#include <string>
#include <vector>

#include "updater/index/core/update_index.h"
#include "updater/record/core/update_record.h"
#include "updater/replacement/core/file_system.h"
#include "updater/replacement/core/logon_entry.h"
#include "updater/waiting/core/waiter.h"

namespace updater {

// The ports that the replacement works with.
struct ReplacementPorts {
    FileSystem& files;
    Waiter& waiter;
    UpdateRecord& record;
    LogonEntry& logon_entry;
};

// True when every line's file was replaced. False after a failure, with the folder as it was
// before; should even putting it back fail, the journal stays for the next start. The logon
// entry is there from before the first target is touched until the folder is whole again.
bool replace_all_or_nothing(const std::u16string& program_folder, const std::vector<UpdateItem>& items,
                            const ReplacementPorts& ports);

enum class Recovery {
    NothingToDo,  // no journal
    Undone,       // the interrupted commit was undone: the folder is as before that update
    Finished,     // every file had been swapped in: only its backups were left to remove
    Failed,       // the journal stays; the folder is not to be touched
};

// An interrupted commit is undone, not finished: the index and the staging folder are still
// there, so the run that follows makes every check again and applies the whole update afresh,
// whereas finishing would have to trust files nobody can check any more. Only a commit whose
// every swap was done is finished, since undoing it would take a whole new version away.
// before_touching runs once a journal is found, before any file is touched (the suite's programs
// may run from the half-replaced folder and hold its files). Unless it fails, the folder is then
// whole and the logon entry is removed.
Recovery recover_interrupted_update(const std::u16string& program_folder, const ReplacementPorts& ports,
                                    const std::function<void()>& before_touching);

}  // namespace updater
