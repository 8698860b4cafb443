#include "update_run.h"

#include <exception>
#include <optional>

#include "common/utf.h"
#include "path_confinement.h"
#include "retry_schedule.h"
#include "update_index.h"

namespace updater {
namespace {

constexpr std::u16string_view kRefusedReason = u"the path names no file under the program folder";

std::u16string decimal(std::uint64_t value) { return text::ascii(std::to_string(value)); }

void stop_suite_programs(const UpdatePorts& ports) {
    for (const auto name : kSuitePrograms) ports.processes.stop_by_name(name);
    ports.waiter.delay(kStopDelayMs);
    for (const auto& process : ports.processes.wait_until_stopped())
        ports.record.add(
            {u"stopped", process.image_name, decimal(process.id), process.exited ? u"exited" : u"still running"});
}

struct Attempt {
    bool done = false;
    int tries = 0;
    std::u16string reason{};  // why it failed
};

// Runs step; while it fails with a brief lock and the retry budget lasts, waits and tries again.
template <typename Step>
Attempt with_retries(Step&& step, const UpdatePorts& ports) {
    std::uint32_t waited_ms = 0;
    for (int tries = 1;; ++tries) {
        try {
            step();
            return {.done = true, .tries = tries};
        } catch (const FileFailed& failure) {
            const auto delay = failure.brief_lock() ? retry_delay(tries, waited_ms) : std::nullopt;
            if (!delay) return {.tries = tries, .reason = text::utf8_to_utf16(failure.what())};
            ports.waiter.delay(*delay);
            waited_ms += *delay;
        } catch (const std::exception& failure) {
            return {.tries = tries, .reason = text::utf8_to_utf16(failure.what())};
        }
    }
}

// Nothing outside the program folder is ever handed to the file port.
std::optional<std::u16string> refusal(const std::u16string& app_path, const UpdateItem& item, const UpdatePorts& ports,
                                      std::u16string& source, std::u16string& target) {
    if (!is_confined_relative_path(item.path)) return std::u16string(kRefusedReason);
    const std::u16string staging = app_path + std::u16string(kStagingFolder);
    try {
        source = ports.files.full_path(staging + item.path);
        target = ports.files.full_path(app_path + item.path);
    } catch (const std::exception& failure) {
        return text::utf8_to_utf16(failure.what());
    }
    if (!lies_inside_folder(source, staging) || !lies_inside_folder(target, app_path))
        return std::u16string(kRefusedReason);
    return std::nullopt;
}

bool replace_installed_file(const std::u16string& app_path, const UpdateItem& item, std::size_t number,
                            const UpdatePorts& ports) {
    std::u16string source, target;
    if (const auto refused = refusal(app_path, item, ports, source, target)) {
        ports.record.add({u"line", decimal(number), item.path, u"refused", u"0", *refused});
        return false;
    }
    const Attempt result = with_retries([&] { ports.files.replace(source, target); }, ports);
    if (result.done)
        ports.record.add({u"line", decimal(number), item.path, u"replaced", decimal(result.tries)});
    else
        ports.record.add({u"line", decimal(number), item.path, u"failed", decimal(result.tries), result.reason});
    return result.done;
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
void record_main_program_start(const std::u16string& app_path, const UpdatePorts& ports) {
    try {
        ports.launcher.launch(app_path + std::u16string(kMainProgram));
    } catch (const std::exception& failure) {
        ports.record.add({u"end", u"completed", u"main program not started", text::utf8_to_utf16(failure.what())});
        return;
    }
    ports.record.add({u"end", u"completed", u"main program started"});
}

}  // namespace

UpdateOutcome run_update(const std::u16string& app_path, const UpdatePorts& ports) {
    ports.view.show_hint(kPreparingText);

    const std::u16string index_path = app_path + std::u16string(kIndexFile);
    if (!ports.index.exists(index_path)) {
        ports.record.add({u"start", app_path, u"no index"});
        return finish(ports, kNoIndexText, UpdateOutcome::NoIndex);
    }
    // The suite writes the index just before it starts the updater, and virus scanners open new
    // files: the index is read with the same brief-lock retries as a target is written.
    std::vector<std::u16string> lines;
    const Attempt read = with_retries([&] { lines = ports.index.read_lines(index_path); }, ports);
    if (!read.done) {
        ports.record.add({u"start", app_path, u"index unreadable", decimal(read.tries)});
        return finish(ports, kCopyFailedText, UpdateOutcome::IndexUnreadable, {index_path, read.reason});
    }
    const auto items = update_items(lines);
    ports.record.add({u"start", app_path, decimal(items.size()), decimal(read.tries)});

    if (!items.empty()) {
        stop_suite_programs(ports);
        for (std::size_t line = 0; line < items.size(); ++line) {
            // Between files the window answers its messages: a long update is never "not responding".
            ports.waiter.handle_pending_messages();
            if (!replace_installed_file(app_path, items[line], line + 1, ports))
                return finish(ports, kCopyFailedText, UpdateOutcome::CopyFailed);
        }
    }

    ports.view.show_message(kCompletedText);
    record_main_program_start(app_path, ports);
    ports.waiter.delay(kLaunchDelayMs);
    ports.view.close();
    return UpdateOutcome::Completed;
}

}  // namespace updater
