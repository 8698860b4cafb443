#pragma once
// The ports of the update run: small interfaces that the Windows layer implements and the tests
// fake, each in the core of its concern (the view and the logon entry in the cores that call
// them, since their Windows sides are built on those).
#include "updater/index/core/index_reader.h"
#include "updater/processes/core/process_stopper.h"
#include "updater/record/core/update_record.h"
#include "updater/replacement/core/all_or_nothing_update.h"
#include "updater/replacement/core/file_system.h"
#include "updater/replacement/core/logon_entry.h"
#include "updater/run/core/launcher.h"
#include "updater/run/core/update_view.h"
#include "updater/waiting/core/waiter.h"

namespace updater {

struct UpdatePorts {
    IndexReader& index;
    ProcessStopper& processes;
    Waiter& waiter;
    FileSystem& files;
    UpdateView& view;
    Launcher& launcher;
    UpdateRecord& record;
    LogonEntry& logon_entry;

    // The part of them that the replacement works with.
    operator ReplacementPorts() const { return {files, waiter, record, logon_entry}; }
};

}  // namespace updater
