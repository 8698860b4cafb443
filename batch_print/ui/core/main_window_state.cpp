#include "batch_print/ui/core/main_window_state.h"

namespace batch_print {

CommandEffect MainWindowState::on(WindowCommand command) {
    using enum WindowCommand;
    const auto to = [this](WindowPhase next, CommandEffect effect) {
        phase_ = next;
        return effect;
    };
    // The icon's notice comes and goes with the end of an automatic run, whatever the phase.
    if (command == NoticeShown || command == NoticeOver) {
        notice_waits_ = command == NoticeShown && automatic_ && phase_ != WindowPhase::Closed;
        if (command == NoticeOver && phase_ == WindowPhase::WaitingForNotice)
            return to(WindowPhase::Closed, CommandEffect::Destroy);
        return CommandEffect::None;
    }
    switch (phase_) {
        case WindowPhase::Idle:
            switch (command) {
                case AutomaticRunArmed:
                    if (automatic_) return CommandEffect::None;
                    automatic_ = true;
                    return CommandEffect::ArmAutomaticRun;
                // A press before the timer starts the automatic run as the timer would.
                case Print:
                    return automatic_ ? to(WindowPhase::Running, CommandEffect::StartAutomaticRun)
                                      : to(WindowPhase::Confirming, CommandEffect::AskToStart);
                case AutomaticRunTimer:
                    if (!automatic_) return CommandEffect::None;
                    return to(WindowPhase::Running, CommandEffect::StartAutomaticRun);
                case Close: close_asked_ = true; return to(WindowPhase::ShuttingDown, CommandEffect::ShutDownOffice);
                case EditSelection: return CommandEffect::Allow;
                default: return CommandEffect::None;
            }
        case WindowPhase::Confirming:
            switch (command) {
                case Confirmed: return to(WindowPhase::Running, CommandEffect::StartRun);
                case Declined: return to(WindowPhase::Idle, CommandEffect::Allow);
                default: return CommandEffect::None;
            }
        case WindowPhase::Running:
            switch (command) {
                case Print:
                case Stop: return to(WindowPhase::Stopping, CommandEffect::StopRun);
                case Close: close_asked_ = true; return to(WindowPhase::StoppingToClose, CommandEffect::StopRun);
                case EditSelection:
                case ShowList: return CommandEffect::Allow;
                case RunEnded: return on_run_ended();
                default: return CommandEffect::None;
            }
        case WindowPhase::Stopping:
            switch (command) {
                case Close: close_asked_ = true; return to(WindowPhase::StoppingToClose, CommandEffect::None);
                case EditSelection:
                case ShowList: return CommandEffect::Allow;
                case RunEnded: return on_run_ended();
                default: return CommandEffect::None;
            }
        case WindowPhase::StoppingToClose:
            if (command == RunEnded) return to(WindowPhase::ShuttingDown, CommandEffect::ShutDownOffice);
            return CommandEffect::None;
        case WindowPhase::ShuttingDown:
            if (command == Close) close_asked_ = true;
            if (command != ShutdownEnded) return CommandEffect::None;
            if (notice_waits_ && !close_asked_) return to(WindowPhase::WaitingForNotice, CommandEffect::WaitForNotice);
            return to(WindowPhase::Closed, CommandEffect::Destroy);
        case WindowPhase::WaitingForNotice:
            if (command == Close) return to(WindowPhase::Closed, CommandEffect::Destroy);
            return CommandEffect::None;
        case WindowPhase::Closed: return CommandEffect::None;
    }
    return CommandEffect::None;
}

// An automatic run closes the window once it has ended, as a close during it does.
CommandEffect MainWindowState::on_run_ended() {
    if (!automatic_) {
        phase_ = WindowPhase::Idle;
        return CommandEffect::Allow;
    }
    phase_ = WindowPhase::ShuttingDown;
    return CommandEffect::ShutDownOffice;
}

std::string_view name_of(WindowPhase phase) {
    switch (phase) {
        case WindowPhase::Idle: return "idle";
        case WindowPhase::Confirming: return "confirming";
        case WindowPhase::Running: return "running";
        case WindowPhase::Stopping: return "stopping";
        case WindowPhase::StoppingToClose: return "stopping to close";
        case WindowPhase::ShuttingDown: return "shutting down";
        case WindowPhase::WaitingForNotice: return "waiting for the notice";
        case WindowPhase::Closed: return "closed";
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
