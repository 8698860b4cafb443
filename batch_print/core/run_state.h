#pragma once
// What the main window is doing, as far as its commands are concerned: idle, asking whether to
// print, running a print run, stopping it, stopping it to close, shutting Office down before it
// closes, closed. Every command of the window (the print button, a stop, a close from anywhere,
// the automatic run's timer, the selection menu and copies dialog, the icon's menu) and every
// report of the run's side asks this state, in this one place, what it does now; a command the
// state does not allow does nothing.
#include <string_view>

namespace batch_print {

enum class RunPhase { Idle, Confirming, Running, Stopping, StoppingToClose, ShuttingDown, Closed };

enum class WindowCommand {
    Print,              // the print button (the stop button while a run goes on)
    AutomaticRunTimer,  // the automatic run's first tick
    Confirmed,          // the run's question answered yes (or not asked)
    Declined,           // ... answered no
    Stop,               // the icon's stop
    Close,              // the close label, Escape, the system's close, the icon's close
    NoticeOver,         // the automatic run's notice was seen or has gone
    EditSelection,      // the selection menu and the copies dialog
    ShowList,           // the icon's "show the list"
    RunEnded,           // the run's side reports the run over
    ShutdownEnded,      // the run's side reports the Office shutdown over
};

enum class CommandEffect {
    None,            // not allowed now: nothing happens
    Allow,           // done as it is, with no change of phase
    AskToStart,      // ask the run's question (an automatic run asks nothing)
    StartRun,        // start the run on the run's side
    StopRun,         // tell the run to stop before its next copy
    ShutDownOffice,  // the Office shutdown on the run's side
    Finish,          // the window goes, once an automatic run's notice, if any, was seen
    Destroy,         // the window goes now
};

class RunState {
public:
    RunPhase phase() const { return phase_; }
    // The run started by the automatic run's timer, which closes the window when it ends.
    bool automatic() const { return automatic_; }
    // A run is going on (stopping or not): the run's side owns the print target.
    bool run_in_progress() const {
        return phase_ == RunPhase::Running || phase_ == RunPhase::Stopping || phase_ == RunPhase::StoppingToClose;
    }
    // Closing has begun: print does nothing from now on.
    bool closing() const {
        return phase_ == RunPhase::StoppingToClose || phase_ == RunPhase::ShuttingDown || phase_ == RunPhase::Closed;
    }

    // What the command does now; the phase moves on with it.
    CommandEffect on(WindowCommand command);

private:
    RunPhase phase_ = RunPhase::Idle;
    bool automatic_ = false;
    // A close was asked for: the window goes right after the Office shutdown, notice or not.
    bool close_asked_ = false;
};

std::string_view name_of(RunPhase phase);
std::string_view name_of(WindowCommand command);
std::string_view name_of(CommandEffect effect);

}  // namespace batch_print
