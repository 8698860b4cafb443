/*
 * Decides what each window command does in the current phase, as a state machine that only
 * answers: it moves the phase and returns an effect for the caller to carry out. A manual run goes
 * from Idle through Confirming and Running back to Idle, while an automatic run or a close leads
 * through ShuttingDown to Closed. The run's side has to report RunEnded and ShutdownEnded, since
 * no other command leads out of StoppingToClose or ShuttingDown.
 */
#include "run_state.h"

namespace batch_print {

CommandEffect RunState::on(WindowCommand command) {
    using enum WindowCommand;
    // The phase changes before the effect is returned, so a command that arrives while the caller
    // carries out the effect already meets the new phase.
    const auto to = [this](RunPhase next, CommandEffect effect) {
        phase_ = next;
        return effect;
    };
    // An automatic run closes the window once it has ended, as a close during it does.
    const auto run_over = [&] {
        // close_asked_ stays as it is here: an automatic run that ends by itself gets Finish after
        // the shutdown, not Destroy.
        return automatic_ ? to(RunPhase::ShuttingDown, CommandEffect::ShutDownOffice)
                          : to(RunPhase::Idle, CommandEffect::Allow);
    };
    switch (phase_) {
        case RunPhase::Idle:
            switch (command) {
                case Print: return to(RunPhase::Confirming, CommandEffect::AskToStart);
                // automatic_ is never cleared, and need not be: an automatic run ends in
                // ShuttingDown and does not come back to Idle.
                case AutomaticRunTimer: automatic_ = true; return to(RunPhase::Running, CommandEffect::StartRun);
                case Close: close_asked_ = true; return to(RunPhase::ShuttingDown, CommandEffect::ShutDownOffice);
                case EditSelection: return CommandEffect::Allow;
                default: return CommandEffect::None;
            }
        case RunPhase::Confirming:
            switch (command) {
                case Confirmed: return to(RunPhase::Running, CommandEffect::StartRun);
                case Declined: return to(RunPhase::Idle, CommandEffect::Allow);
                // A close is ignored too while the question is open; it has to be answered first.
                default: return CommandEffect::None;
            }
        case RunPhase::Running:
            switch (command) {
                // The print button stops a run that is going on, so Print and Stop share one
                // answer.
                case Print:
                case Stop: return to(RunPhase::Stopping, CommandEffect::StopRun);
                case Close: close_asked_ = true; return to(RunPhase::StoppingToClose, CommandEffect::StopRun);
                case EditSelection:
                case ShowList: return CommandEffect::Allow;
                case RunEnded: return run_over();
                default: return CommandEffect::None;
            }
        case RunPhase::Stopping:
            switch (command) {
                // The run was told to stop on entering Stopping, so the close only changes where
                // the run's end leads.
                case Close: close_asked_ = true; return to(RunPhase::StoppingToClose, CommandEffect::None);
                case EditSelection:
                case ShowList: return CommandEffect::Allow;
                case RunEnded: return run_over();
                default: return CommandEffect::None;
            }
        case RunPhase::StoppingToClose:
            // The shutdown waits for RunEnded, so Office is not shut down while the run is still
            // using it.
            if (command == RunEnded) return to(RunPhase::ShuttingDown, CommandEffect::ShutDownOffice);
            return CommandEffect::None;
        case RunPhase::ShuttingDown:
            // A close during the shutdown after an automatic run turns the later Finish into
            // Destroy, so the window does not wait for the notice.
            if (command == Close) close_asked_ = true;
            if (command == ShutdownEnded)
                return to(RunPhase::Closed, close_asked_ ? CommandEffect::Destroy : CommandEffect::Finish);
            return CommandEffect::None;
        case RunPhase::Closed:
            // After Finish the window still exists in this phase, and either command ends the
            // wait.
            if (command == Close || command == NoticeOver) return CommandEffect::Destroy;
            return CommandEffect::None;
    }
    return CommandEffect::None;
}

// The names are string literals, so the returned views stay valid for the whole program.
std::string_view name_of(RunPhase phase) {
    switch (phase) {
        case RunPhase::Idle: return "idle";
        case RunPhase::Confirming: return "confirming";
        case RunPhase::Running: return "running";
        case RunPhase::Stopping: return "stopping";
        case RunPhase::StoppingToClose: return "stopping to close";
        case RunPhase::ShuttingDown: return "shutting down";
        case RunPhase::Closed: return "closed";
    }
    return "?";
}

std::string_view name_of(WindowCommand command) {
    switch (command) {
        case WindowCommand::Print: return "print";
        case WindowCommand::AutomaticRunTimer: return "automatic run timer";
        case WindowCommand::Confirmed: return "confirmed";
        case WindowCommand::Declined: return "declined";
        case WindowCommand::Stop: return "stop";
        case WindowCommand::Close: return "close";
        case WindowCommand::NoticeOver: return "notice over";
        case WindowCommand::EditSelection: return "edit selection";
        case WindowCommand::ShowList: return "show list";
        case WindowCommand::RunEnded: return "run ended";
        case WindowCommand::ShutdownEnded: return "shutdown ended";
    }
    return "?";
}

std::string_view name_of(CommandEffect effect) {
    switch (effect) {
        case CommandEffect::None: return "none";
        case CommandEffect::Allow: return "allow";
        case CommandEffect::AskToStart: return "ask to start";
        case CommandEffect::StartRun: return "start run";
        case CommandEffect::StopRun: return "stop run";
        case CommandEffect::ShutDownOffice: return "shut down Office";
        case CommandEffect::Finish: return "finish";
        case CommandEffect::Destroy: return "destroy";
    }
    return "?";
}

}  // namespace batch_print
