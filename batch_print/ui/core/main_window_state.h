#pragma once
// What the main window is doing, as far as its commands are concerned: idle, asking whether to
// print, running a print run, stopping it, stopping it to close, shutting Office down before it
// closes, waiting hidden until the user has seen what an automatic run did not print, closed.
// Every command of the window (the print button, a stop, a close from anywhere, the automatic
// run's timer, the selection menu and copies dialog, the icon's menu and notice) and every report
// of the printing thread asks this state, in this one place, what it does now; a command the state
// does not allow does nothing. Whether a run is automatic is known here only.
#include <string_view>

namespace batch_print {

enum class WindowPhase { Idle, Confirming, Running, Stopping, StoppingToClose, ShuttingDown, WaitingForNotice, Closed };

enum class WindowCommand {
    AutomaticRunArmed,  // the hand-off files ask for an automatic run
    Print,              // the print button (the stop button while a run goes on)
    AutomaticRunTimer,  // the automatic run's first tick
    Confirmed,          // the run's question answered yes
    Declined,           // ... answered no
    Stop,               // the icon's stop
    Close,              // the close label, Escape, the system's close
    EditSelection,      // the selection menu and the copies dialog
    ShowList,           // the icon's "show the list"
    NoticeShown,        // the icon shows what an automatic run did not print
    // The notice is over: the user saw it (a click on it or on the icon, or the icon's menu),
    // a later Gravelin took its entries over, or the notification area can show no icon at all.
    NoticeOver,
    RunEnded,       // the printing thread reports the run over
    ShutdownEnded,  // the printing thread reports the Office shutdown over
};

enum class CommandEffect {
    None,               // not allowed now: nothing happens
    Allow,              // done as it is, with no change of phase
    ArmAutomaticRun,    // mark the print button and start the automatic run's timer
    AskToStart,         // ask the run's question
    StartRun,           // start an interactive run on the printing thread
    StartAutomaticRun,  // hide the window, show the icon and start the run, asking nothing
    StopRun,            // tell the run to stop before its next copy
    ShutDownOffice,     // the Office shutdown on the printing thread
    WaitForNotice,      // stay hidden, with the icon, until the notice is over
    Destroy,            // the window goes now
};

class MainWindowState {
public:
    WindowPhase phase() const { return phase_; }
    // The hand-off asked for an automatic run: it starts at the timer or at a press, whichever
    // comes first, and the window goes once it has ended.
    bool automatic() const { return automatic_; }
    // A run is going on (stopping or not): the printing thread owns the print target.
    bool run_in_progress() const {
        return phase_ == WindowPhase::Running || phase_ == WindowPhase::Stopping ||
               phase_ == WindowPhase::StoppingToClose;
    }
    // Closing has begun: print does nothing from now on.
    bool closing() const { return phase_ >= WindowPhase::StoppingToClose; }
    // A notice of what was not printed is shown and not over yet.
    bool notice_waits() const { return notice_waits_; }

    // What the command does now; the phase moves on with it.
    CommandEffect on(WindowCommand command);

    bool operator==(const MainWindowState&) const = default;

private:
    CommandEffect on_run_ended();

    WindowPhase phase_ = WindowPhase::Idle;
    bool automatic_ = false;
    // A close was asked for: the window goes right after the Office shutdown, notice or not.
    bool close_asked_ = false;
    bool notice_waits_ = false;  // only ever in an automatic run
};

std::string_view name_of(WindowPhase phase);
std::string_view name_of(WindowCommand command);
std::string_view name_of(CommandEffect effect);

}  // namespace batch_print
