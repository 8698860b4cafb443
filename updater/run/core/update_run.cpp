#include "updater/run/core/update_run.h"

#include <exception>

#include "common/utf.h"
#include "updater/index/core/update_index.h"
#include "updater/replacement/core/all_or_nothing_update.h"
#include "updater/retries/core/brief_lock_retries.h"

namespace updater {
namespace {

void stop_suite_programs(const UpdatePorts& ports) {
    for (const auto name : kSuitePrograms) ports.processes.stop_by_name(name);
    ports.waiter.delay(kStopDelayMs);
    for (const auto& process : ports.processes.wait_until_stopped())
        ports.record.add(
            {u"stopped", process.image_name, text::decimal(process.id), process.exited ? u"exited" : u"still running"});
}

std::u16string_view end_state(UpdateOutcome outcome) {
    return outcome == UpdateOutcome::NoIndex ? u"no index" : u"failed";
}

// The failure's message, then the window closes; the main program is not started.
UpdateOutcome finish(const UpdatePorts& ports, std::u16string_view message, UpdateOutcome outcome,
                     std::vector<std::u16string> end_line = {}) {
    end_line.insert(end_line.begin(), {u"end", std::u16string(end_state(outcome)), u"main program not started"});
    ports.record.add(end_line);
    ports.view.show_message(message);
    ports.view.close();
    return outcome;
}

// The user is told nothing of a start that failed: the update itself is complete. The record
// keeps the reason.
void record_main_program_start(const std::u16string& program_folder, const UpdatePorts& ports) {
    try {
        ports.launcher.launch(program_folder + std::u16string(kMainProgram));
    } catch (const std::exception& failure) {
        ports.record.add({u"end", u"completed", u"main program not started", text::utf8_to_utf16(failure.what())});
        return;
    }
    ports.record.add({u"end", u"completed", u"main program started"});
}

}  // namespace

UpdateOutcome run_update(const std::u16string& program_folder, const UpdatePorts& ports) {
    ports.view.show_hint(kPreparingText);
    // An update that was ended midway is set right first; until it is, nothing else is touched.
    if (recover_interrupted_update(program_folder, ports, [&] { stop_suite_programs(ports); }) == Recovery::Failed)
        return finish(ports, kCopyFailedText, UpdateOutcome::RecoveryFailed);
    ports.files.remove_leftovers(program_folder);

    const std::u16string index_path = program_folder + std::u16string(kIndexFile);
    if (!ports.index.exists(index_path)) {
        ports.record.add({u"start", program_folder, u"no index"});
        return finish(ports, kNoIndexText, UpdateOutcome::NoIndex);
    }
    // The suite writes the index just before it starts the updater, and virus scanners open new
    // files: the index is read with the same brief-lock retries as a target is written.
    std::vector<std::u16string> lines;
    const Attempt read = with_retries([&] { lines = ports.index.read_lines(index_path); }, ports.waiter);
    if (!read.done) {
        ports.record.add({u"start", program_folder, u"index unreadable", text::decimal(read.tries)});
        return finish(ports, kCopyFailedText, UpdateOutcome::IndexUnreadable, {index_path, read.reason});
    }
    const auto items = update_items(lines);
    ports.record.add({u"start", program_folder, text::decimal(items.size()), text::decimal(read.tries)});

    if (!items.empty()) {
        stop_suite_programs(ports);
        if (!replace_all_or_nothing(program_folder, items, ports))
            return finish(ports, kCopyFailedText, UpdateOutcome::CopyFailed);
    }

    ports.view.show_message(kCompletedText);
    record_main_program_start(program_folder, ports);
    ports.waiter.delay(kLaunchDelayMs);
    ports.view.close();
    return UpdateOutcome::Completed;
}

bool recover_at_logon(const std::u16string& program_folder, const UpdatePorts& ports) {
    ports.record.add({u"start", program_folder, u"logon recovery"});
    const Recovery recovery = recover_interrupted_update(program_folder, ports, [&] { stop_suite_programs(ports); });
    if (recovery == Recovery::Failed) {
        ports.record.add({u"end", u"failed", u"nothing started"});
        ports.view.show_message(kCopyFailedText);
        return false;
    }
    if (recovery == Recovery::NothingToDo) {
        ports.record.add({u"end", u"nothing to do", u"nothing started"});
        return true;
    }
    ports.files.remove_leftovers(program_folder);
    ports.record.add({u"end", u"set right", u"nothing started"});
    return true;
}

}  // namespace updater
