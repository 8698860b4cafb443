/*
 * Checks the state machine that decides what a command does to the print window, depending on
 * whether a run is going, stopping or over. A table lists states by the commands that lead to them
 * from a new window, and for each state the effect and next phase of every command. One test
 * replays each path on a new RunState and compares a single command with its table entry. Another
 * sends all commands in turn through one state that has begun to close, to show that no run can
 * start from there.
 */
#include "batch_print/core/run_state.h"

#include <gtest/gtest.h>

#include <array>
#include <ostream>
#include <string>
#include <vector>

namespace {

using batch_print::CommandEffect;
using batch_print::RunPhase;
using batch_print::RunState;
using batch_print::WindowCommand;
using enum WindowCommand;

// The order is that of the outcomes in each table row, so a new command needs a new outcome at the
// same place in all rows. A row with too few still compiles, as the language fills the rest with
// zero values.
constexpr std::array kCommands{Print,      AutomaticRunTimer, Confirmed, Declined, Stop,         Close,
                               NoticeOver, EditSelection,     ShowList,  RunEnded, ShutdownEnded};

struct Outcome {
    CommandEffect effect;
    // The phase after the command, which for an ignored command is the one before it.
    RunPhase phase;
};

// One row of the table: a state reached from a new window by `path`, and what each command does
// in it, in the order of kCommands.
struct StateRow {
    const char* name;
    // The path matters beyond the phase it ends in. Print then Confirmed and AutomaticRunTimer
    // both lead to Running, but when the run ends the first goes back to Idle while the second
    // shuts Office down. Such states therefore have a row each.
    std::vector<WindowCommand> path;
    std::array<Outcome, kCommands.size()> outcomes;
};

// Prints the name of the row instead of its bytes when a case fails.
void PrintTo(const StateRow& row, std::ostream* out) { *out << row.name; }

constexpr CommandEffect none = CommandEffect::None;
// Lets the caller go on with what it asked for, such as editing the selection during a run. The
// phase may change with it: Declined leads from Confirming back to Idle.
constexpr CommandEffect allow = CommandEffect::Allow;
constexpr CommandEffect ask = CommandEffect::AskToStart;
// Reached in two ways: Confirmed after the question, or the timer directly from Idle, where
// nothing is asked.
constexpr CommandEffect start = CommandEffect::StartRun;
// Print has this effect too while a run is going, just as Stop does. Once the run is stopping,
// neither has any effect.
constexpr CommandEffect stop = CommandEffect::StopRun;
// Comes before the window can go away: on Close in Idle, at the end of an automatic run, and at
// the end of a run that was stopped in order to close.
constexpr CommandEffect shut_down = CommandEffect::ShutDownOffice;
// Given only when Office has shut down after an automatic run and no Close came meanwhile. With a
// Close in between the effect is Destroy.
constexpr CommandEffect finish = CommandEffect::Finish;
// Also the answer in Closed to Close and to NoticeOver. The other commands do nothing there.
constexpr CommandEffect destroy = CommandEffect::Destroy;
constexpr RunPhase idle = RunPhase::Idle;
constexpr RunPhase confirming = RunPhase::Confirming;
constexpr RunPhase running = RunPhase::Running;
constexpr RunPhase stopping = RunPhase::Stopping;
// Entered by Close during a run. From Stopping it is entered without an effect, because the run
// has already been told to stop.
constexpr RunPhase stopping_to_close = RunPhase::StoppingToClose;
constexpr RunPhase shutting_down = RunPhase::ShuttingDown;
constexpr RunPhase closed = RunPhase::Closed;

// Columns: print, timer, confirmed, declined, stop, close, notice over, edit selection, show list,
// run ended, shutdown ended.
const StateRow kTable[] = {
    {"idle",
     {},
     {{{ask, confirming},
       {start, running},
       {none, idle},
       {none, idle},
       {none, idle},
       {shut_down, shutting_down},
       {none, idle},
       {allow, idle},
       {none, idle},
       {none, idle},
       {none, idle}}}},
    {"confirming",
     {Print},
     {{{none, confirming},
       {none, confirming},
       {start, running},
       {allow, idle},
       {none, confirming},
       {none, confirming},
       {none, confirming},
       {none, confirming},
       {none, confirming},
       {none, confirming},
       {none, confirming}}}},
    {"running",
     {Print, Confirmed},
     {{{stop, stopping},
       {none, running},
       {none, running},
       {none, running},
       {stop, stopping},
       {stop, stopping_to_close},
       {none, running},
       {allow, running},
       {allow, running},
       {allow, idle},
       {none, running}}}},
    {"automatic run",
     {AutomaticRunTimer},
     {{{stop, stopping},
       {none, running},
       {none, running},
       {none, running},
       {stop, stopping},
       {stop, stopping_to_close},
       {none, running},
       {allow, running},
       {allow, running},
       {shut_down, shutting_down},
       {none, running}}}},
    {"stopping",
     {Print, Confirmed, Print},
     {{{none, stopping},
       {none, stopping},
       {none, stopping},
       {none, stopping},
       {none, stopping},
       {none, stopping_to_close},
       {none, stopping},
       {allow, stopping},
       {allow, stopping},
       {allow, idle},
       {none, stopping}}}},
    {"stopping an automatic run",
     {AutomaticRunTimer, Stop},
     {{{none, stopping},
       {none, stopping},
       {none, stopping},
       {none, stopping},
       {none, stopping},
       {none, stopping_to_close},
       {none, stopping},
       {allow, stopping},
       {allow, stopping},
       {shut_down, shutting_down},
       {none, stopping}}}},
    {"stopping to close",
     {Print, Confirmed, Close},
     {{{none, stopping_to_close},
       {none, stopping_to_close},
       {none, stopping_to_close},
       {none, stopping_to_close},
       {none, stopping_to_close},
       {none, stopping_to_close},
       {none, stopping_to_close},
       {none, stopping_to_close},
       {none, stopping_to_close},
       {shut_down, shutting_down},
       {none, stopping_to_close}}}},
    {"shutting down Office",
     {Close},
     {{{none, shutting_down},
       {none, shutting_down},
       {none, shutting_down},
       {none, shutting_down},
       {none, shutting_down},
       {none, shutting_down},
       {none, shutting_down},
       {none, shutting_down},
       {none, shutting_down},
       {none, shutting_down},
       {destroy, closed}}}},
    {"shutting down Office after an automatic run",
     {AutomaticRunTimer, RunEnded},
     {{{none, shutting_down},
       {none, shutting_down},
       {none, shutting_down},
       {none, shutting_down},
       {none, shutting_down},
       {none, shutting_down},
       {none, shutting_down},
       {none, shutting_down},
       {none, shutting_down},
       {none, shutting_down},
       {finish, closed}}}},
    {"shutting down Office after an automatic run, asked to close meanwhile",
     {AutomaticRunTimer, RunEnded, Close},
     {{{none, shutting_down},
       {none, shutting_down},
       {none, shutting_down},
       {none, shutting_down},
       {none, shutting_down},
       {none, shutting_down},
       {none, shutting_down},
       {none, shutting_down},
       {none, shutting_down},
       {none, shutting_down},
       {destroy, closed}}}},
    {"closed",
     {Close, ShutdownEnded},
     {{{none, closed},
       {none, closed},
       {none, closed},
       {none, closed},
       {none, closed},
       {destroy, closed},
       {destroy, closed},
       {none, closed},
       {none, closed},
       {none, closed},
       {none, closed}}}},
};

class RunStateTable : public testing::TestWithParam<StateRow> {};

TEST_P(RunStateTable, EachCommandHasOneEffectAndLeavesOnePhase) {
    const StateRow& row = GetParam();
    for (std::size_t i = 0; i < kCommands.size(); ++i) {
        SCOPED_TRACE(std::string(batch_print::name_of(kCommands[i])));
        // Each command gets a new state, since the one before may have changed the phase.
        RunState state;
        // The effects along the path are ignored here. They are checked in the rows of the states
        // it passes through.
        for (const WindowCommand step : row.path) state.on(step);
        const CommandEffect effect = state.on(kCommands[i]);
        // Names are compared instead of values, so that a failure shows words.
        EXPECT_EQ(batch_print::name_of(effect), batch_print::name_of(row.outcomes[i].effect));
        EXPECT_EQ(batch_print::name_of(state.phase()), batch_print::name_of(row.outcomes[i].phase));
        // Closing covers the three phases with no way back to Idle. Plain Stopping is not one of
        // them, as the window may be used again after the run.
        EXPECT_EQ(state.closing(), row.outcomes[i].phase == stopping_to_close ||
                                       row.outcomes[i].phase == shutting_down || row.outcomes[i].phase == closed);
    }
}

INSTANTIATE_TEST_SUITE_P(States, RunStateTable, testing::ValuesIn(kTable), [](const auto& param_info) {
    std::string name;
    // GoogleTest allows only letters, digits and underscores in these names, so commas are dropped
    // and blanks replaced: "stopping to close" becomes stopping_to_close.
    for (const char* c = param_info.param.name; *c; ++c)
        if (*c != ',') name += *c == ' ' ? '_' : *c;
    return name;
});

// Once closing has begun no command starts a run again, whatever comes in between.
TEST(RunState, NoRunStartsOnceClosingBegan) {
    // Closing can begin with no run going or in the middle of one, which leads through different
    // phases.
    for (const auto& path : std::vector<std::vector<WindowCommand>>{{Close}, {Print, Confirmed, Close}}) {
        RunState state;
        for (const WindowCommand step : path) state.on(step);
        // The state is kept from one command to the next. RunEnded and ShutdownEnded come last in
        // kCommands, so the second path passes through StoppingToClose and ShuttingDown to Closed,
        // each with closing() true.
        for (const WindowCommand command : kCommands) {
            const CommandEffect effect = state.on(command);
            EXPECT_NE(effect, CommandEffect::StartRun) << batch_print::name_of(command);
            EXPECT_NE(effect, CommandEffect::AskToStart) << batch_print::name_of(command);
            EXPECT_TRUE(state.closing()) << batch_print::name_of(command);
        }
    }
}

}  // namespace
