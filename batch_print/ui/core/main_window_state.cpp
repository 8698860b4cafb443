#include "batch_print/ui/core/main_window_state.h"

namespace batch_print {

CommandEffect RunState::on(WindowCommand command) {
    using enum WindowCommand;
    const auto to = [this](RunPhase next, CommandEffect effect) {
        phase_ = next;
        return effect;
    };
    // The icon's notice comes and goes with the end of an automatic run, whatever the phase.
    if (command == NoticeShown || command == NoticeOver) {
        notice_waits_ = command == NoticeShown && automatic_ && phase_ != RunPhase::Closed;
        if (command == NoticeOver && phase_ == RunPhase::WaitingForNotice)
            return to(RunPhase::Closed, CommandEffect::Destroy);
        return CommandEffect::None;
    }
    switch (phase_) {
        case RunPhase::Idle:
            switch (command) {
                case AutomaticRunArmed:
                    if (automatic_) return CommandEffect::None;
                    automatic_ = true;
                    return CommandEffect::ArmAutomaticRun;
                // A press before the timer starts the automatic run as the timer would.
                case Print:
                    return automatic_ ? to(RunPhase::Running, CommandEffect::StartAutomaticRun)
                                      : to(RunPhase::Confirming, CommandEffect::AskToStart);
                case AutomaticRunTimer:
                    if (!automatic_) return CommandEffect::None;
                    return to(RunPhase::Running, CommandEffect::StartAutomaticRun);
                case Close: close_asked_ = true; return to(RunPhase::ShuttingDown, CommandEffect::ShutDownOffice);
                case EditSelection: return CommandEffect::Allow;
                default: return CommandEffect::None;
            }
        case RunPhase::Confirming:
            switch (command) {
                case Confirmed: return to(RunPhase::Running, CommandEffect::StartRun);
                case Declined: return to(RunPhase::Idle, CommandEffect::Allow);
                default: return CommandEffect::None;
            }
        case RunPhase::Running:
            switch (command) {
                case Print:
                case Stop: return to(RunPhase::Stopping, CommandEffect::StopRun);
                case Close: close_asked_ = true; return to(RunPhase::StoppingToClose, CommandEffect::StopRun);
                case EditSelection:
                case ShowList: return CommandEffect::Allow;
                case RunEnded: return on_run_ended();
                default: return CommandEffect::None;
            }
        case RunPhase::Stopping:
            switch (command) {
                case Close: close_asked_ = true; return to(RunPhase::StoppingToClose, CommandEffect::None);
                case EditSelection:
                case ShowList: return CommandEffect::Allow;
                case RunEnded: return on_run_ended();
                default: return CommandEffect::None;
            }
        case RunPhase::StoppingToClose:
            if (command == RunEnded) return to(RunPhase::ShuttingDown, CommandEffect::ShutDownOffice);
            return CommandEffect::None;
        case RunPhase::ShuttingDown:
            if (command == Close) close_asked_ = true;
            if (command != ShutdownEnded) return CommandEffect::None;
            if (automatic_ && notice_waits_ && !close_asked_)
                return to(RunPhase::WaitingForNotice, CommandEffect::WaitForNotice);
            return to(RunPhase::Closed, CommandEffect::Destroy);
        case RunPhase::WaitingForNotice:
            if (command == Close) return to(RunPhase::Closed, CommandEffect::Destroy);
            return CommandEffect::None;
        case RunPhase::Closed: return CommandEffect::None;
    }
    return CommandEffect::None;
}

// An automatic run closes the window once it has ended, as a close during it does.
CommandEffect RunState::on_run_ended() {
    if (!automatic_) {
        phase_ = RunPhase::Idle;
        return CommandEffect::Allow;
    }
    phase_ = RunPhase::ShuttingDown;
    return CommandEffect::ShutDownOffice;
}

std::string_view name_of(RunPhase phase) {
    switch (phase) {
        case RunPhase::Idle: return "idle";
        case RunPhase::Confirming: return "confirming";
        case RunPhase::Running: return "running";
        case RunPhase::Stopping: return "stopping";
        case RunPhase::StoppingToClose: return "stopping to close";
        case RunPhase::ShuttingDown: return "shutting down";
        case RunPhase::WaitingForNotice: return "waiting for the notice";
        case RunPhase::Closed: return "closed";
    }
    return "?";
}

std::string_view name_of(WindowCommand command) {
    switch (command) {
        case WindowCommand::AutomaticRunArmed: return "automatic run armed";
        case WindowCommand::Print: return "print";
        case WindowCommand::AutomaticRunTimer: return "automatic run timer";
        case WindowCommand::Confirmed: return "confirmed";
        case WindowCommand::Declined: return "declined";
        case WindowCommand::Stop: return "stop";
        case WindowCommand::Close: return "close";
        case WindowCommand::EditSelection: return "edit selection";
        case WindowCommand::ShowList: return "show list";
        case WindowCommand::NoticeShown: return "notice shown";
        case WindowCommand::NoticeOver: return "notice over";
        case WindowCommand::RunEnded: return "run ended";
        case WindowCommand::ShutdownEnded: return "shutdown ended";
    }
    return "?";
}

std::string_view name_of(CommandEffect effect) {
    switch (effect) {
        case CommandEffect::None: return "none";
        case CommandEffect::Allow: return "allow";
        case CommandEffect::ArmAutomaticRun: return "arm the automatic run";
        case CommandEffect::AskToStart: return "ask to start";
        case CommandEffect::StartRun: return "start run";
        case CommandEffect::StartAutomaticRun: return "start the automatic run";
        case CommandEffect::StopRun: return "stop run";
        case CommandEffect::ShutDownOffice: return "shut down Office";
        case CommandEffect::WaitForNotice: return "wait for the notice";
        case CommandEffect::Destroy: return "destroy";
    }
    return "?";
}

}  // namespace batch_print
