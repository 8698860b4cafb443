#include "update_run.h"

#include <exception>

#include "path_confinement.h"
#include "update_index.h"

namespace updater {
namespace {

void stop_suite_programs(const UpdatePorts& ports) {
    for (const auto name : kSuitePrograms) ports.processes.stop_by_name(name);
    ports.waiter.delay(kStopDelayMs);
    ports.processes.wait_until_stopped();
}

// False when the item's path is refused or its copy fails; nothing outside the program
// folder is ever handed to the file port.
bool replace_installed_file(const std::u16string& app_path, const UpdateItem& item, FileReplacer& files) {
    if (!is_confined_relative_path(item.path)) return false;
    const std::u16string staging = app_path + std::u16string(kStagingFolder);
    try {
        const std::u16string source = files.full_path(staging + item.path);
        const std::u16string target = files.full_path(app_path + item.path);
        if (!lies_inside_folder(source, staging) || !lies_inside_folder(target, app_path)) return false;
        files.replace(source, target);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

UpdateOutcome finish(const UpdatePorts& ports, std::u16string_view message, UpdateOutcome outcome) {
    ports.view.show_message(message);
    ports.view.close();
    return outcome;
}

}  // namespace

UpdateOutcome run_update(const std::u16string& app_path, const UpdatePorts& ports) {
    ports.view.show_hint(kPreparingText);

    const std::u16string index_path = app_path + std::u16string(kIndexFile);
    if (!ports.index.exists(index_path)) return finish(ports, kNoIndexText, UpdateOutcome::NoIndex);
    const auto items = update_items(ports.index.read_lines(index_path));

    if (!items.empty()) {
        stop_suite_programs(ports);
        for (const auto& item : items)
            if (!replace_installed_file(app_path, item, ports.files))
                return finish(ports, kCopyFailedText, UpdateOutcome::CopyFailed);
    }

    ports.view.show_message(kCompletedText);
    ports.launcher.launch(app_path + std::u16string(kMainProgram));
    ports.waiter.delay(kLaunchDelayMs);
    ports.view.close();
    return UpdateOutcome::Completed;
}

}  // namespace updater
