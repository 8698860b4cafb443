#include "batch_print/ui/core/main_window_state.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <ostream>
#include <string>
#include <vector>

namespace {

using batch_print::CommandEffect;
using batch_print::MainWindowState;
using batch_print::WindowCommand;
using batch_print::WindowPhase;
using enum WindowCommand;

constexpr std::array kCommands{
    AutomaticRunArmed, Print,    AutomaticRunTimer, Confirmed,  Declined, Stop,         Close,
    EditSelection,     ShowList, NoticeShown,       NoticeOver, RunEnded, ShutdownEnded};

struct Outcome {
    CommandEffect effect;
    WindowPhase phase;
};

// One row of the table: a state reached from a new window by `path`, and what each command does
// in it, in the order of kCommands.
struct StateRow {
    const char* name;
    std::vector<WindowCommand> path;
    std::array<Outcome, kCommands.size()> outcomes;
};

void PrintTo(const StateRow& row, std::ostream* out) { *out << row.name; }

constexpr CommandEffect none = CommandEffect::None;
constexpr CommandEffect allow = CommandEffect::Allow;
constexpr CommandEffect arm = CommandEffect::ArmAutomaticRun;
constexpr CommandEffect ask = CommandEffect::AskToStart;
constexpr CommandEffect start = CommandEffect::StartRun;
constexpr CommandEffect start_automatic = CommandEffect::StartAutomaticRun;
constexpr CommandEffect stop = CommandEffect::StopRun;
constexpr CommandEffect shut_down = CommandEffect::ShutDownOffice;
constexpr CommandEffect wait = CommandEffect::WaitForNotice;
constexpr CommandEffect destroy = CommandEffect::Destroy;
constexpr WindowPhase idle = WindowPhase::Idle;
constexpr WindowPhase confirming = WindowPhase::Confirming;
constexpr WindowPhase running = WindowPhase::Running;
constexpr WindowPhase stopping = WindowPhase::Stopping;
constexpr WindowPhase stopping_to_close = WindowPhase::StoppingToClose;
constexpr WindowPhase shutting_down = WindowPhase::ShuttingDown;
constexpr WindowPhase waiting = WindowPhase::WaitingForNotice;
constexpr WindowPhase closed = WindowPhase::Closed;

// A row in which every command but those named does nothing.
std::array<Outcome, kCommands.size()> nothing_but(WindowPhase phase,
                                                  std::vector<std::pair<WindowCommand, Outcome>> some) {
    std::array<Outcome, kCommands.size()> outcomes;
    outcomes.fill({none, phase});
    for (const auto& [command, outcome] : some)
        outcomes[static_cast<std::size_t>(std::find(kCommands.begin(), kCommands.end(), command) - kCommands.begin())] =
            outcome;
    return outcomes;
}

// A run going on, and one stopping: what follows its end differs between an interactive run and
// an automatic one.
std::array<Outcome, kCommands.size()> running_row(Outcome at_its_end) {
    return nothing_but(running, {{Print, {stop, stopping}},
                                 {Stop, {stop, stopping}},
                                 {Close, {stop, stopping_to_close}},
                                 {EditSelection, {allow, running}},
                                 {ShowList, {allow, running}},
                                 {RunEnded, at_its_end}});
}

std::array<Outcome, kCommands.size()> stopping_row(Outcome at_its_end) {
    return nothing_but(stopping, {{Close, {none, stopping_to_close}},
                                  {EditSelection, {allow, stopping}},
                                  {ShowList, {allow, stopping}},
                                  {RunEnded, at_its_end}});
}

// Columns: armed, print, timer, confirmed, declined, stop, close, edit selection, show list,
// notice shown, notice over, run ended, shutdown ended.
const StateRow kTable[] = {
    {"idle",
     {},
     nothing_but(idle, {{AutomaticRunArmed, {arm, idle}},
                        {Print, {ask, confirming}},
                        {Close, {shut_down, shutting_down}},
                        {EditSelection, {allow, idle}}})},
    {"automatic run armed",
     {AutomaticRunArmed},
     nothing_but(idle, {{Print, {start_automatic, running}},
                        {AutomaticRunTimer, {start_automatic, running}},
                        {Close, {shut_down, shutting_down}},
                        {EditSelection, {allow, idle}}})},
    {"confirming", {Print}, nothing_but(confirming, {{Confirmed, {start, running}}, {Declined, {allow, idle}}})},
    {"running", {Print, Confirmed}, running_row({allow, idle})},
    {"automatic run", {AutomaticRunArmed, AutomaticRunTimer}, running_row({shut_down, shutting_down})},
    {"automatic run started by a press before the timer",
     {AutomaticRunArmed, Print},
     running_row({shut_down, shutting_down})},
    {"stopping", {Print, Confirmed, Print}, stopping_row({allow, idle})},
    {"stopping an automatic run",
     {AutomaticRunArmed, AutomaticRunTimer, Stop},
     stopping_row({shut_down, shutting_down})},
    {"stopping to close",
     {Print, Confirmed, Close},
     nothing_but(stopping_to_close, {{RunEnded, {shut_down, shutting_down}}})},
    {"shutting down Office", {Close}, nothing_but(shutting_down, {{ShutdownEnded, {destroy, closed}}})},
    {"shutting down Office after an automatic run whose notice waits",
     {AutomaticRunArmed, AutomaticRunTimer, NoticeShown, RunEnded},
     nothing_but(shutting_down, {{ShutdownEnded, {wait, waiting}}})},
    {"shutting down Office after an automatic run with nothing to notice",
     {AutomaticRunArmed, AutomaticRunTimer, RunEnded},
     nothing_but(shutting_down, {{ShutdownEnded, {destroy, closed}}})},
    {"shutting down Office after an automatic run whose notice was seen meanwhile",
     {AutomaticRunArmed, AutomaticRunTimer, NoticeShown, RunEnded, NoticeOver},
     nothing_but(shutting_down, {{ShutdownEnded, {destroy, closed}}})},
    {"shutting down Office after an automatic run, asked to close meanwhile",
     {AutomaticRunArmed, AutomaticRunTimer, NoticeShown, RunEnded, Close},
     nothing_but(shutting_down, {{ShutdownEnded, {destroy, closed}}})},
    {"waiting for the notice",
     {AutomaticRunArmed, AutomaticRunTimer, NoticeShown, RunEnded, ShutdownEnded},
     nothing_but(waiting, {{Close, {destroy, closed}}, {NoticeOver, {destroy, closed}}})},
    {"closed", {Close, ShutdownEnded}, nothing_but(closed, {})},
};

class MainWindowStateTable : public testing::TestWithParam<StateRow> {};

TEST_P(MainWindowStateTable, EachCommandHasOneEffectAndLeavesOnePhase) {
    const StateRow& row = GetParam();
    for (std::size_t i = 0; i < kCommands.size(); ++i) {
        SCOPED_TRACE(std::string(batch_print::name_of(kCommands[i])));
        MainWindowState state;
        for (const WindowCommand step : row.path) state.on(step);
        const CommandEffect effect = state.on(kCommands[i]);
        EXPECT_EQ(batch_print::name_of(effect), batch_print::name_of(row.outcomes[i].effect));
        EXPECT_EQ(batch_print::name_of(state.phase()), batch_print::name_of(row.outcomes[i].phase));
        EXPECT_EQ(state.closing(), row.outcomes[i].phase >= stopping_to_close);
    }
}

INSTANTIATE_TEST_SUITE_P(States, MainWindowStateTable, testing::ValuesIn(kTable), [](const auto& param_info) {
    std::string name;
    for (const char* c = param_info.param.name; *c; ++c)
        if (*c != ',') name += *c == ' ' ? '_' : *c;
    return name;
});

// A press before the timer is the automatic run itself: the same state, and the timer that
// follows does nothing.
TEST(MainWindowState, APressBeforeTheTimerStartsTheOneAutomaticRun) {
    MainWindowState by_timer;
    by_timer.on(AutomaticRunArmed);
    by_timer.on(AutomaticRunTimer);
    MainWindowState by_press;
    by_press.on(AutomaticRunArmed);
    EXPECT_EQ(by_press.on(Print), CommandEffect::StartAutomaticRun);
    EXPECT_TRUE(by_press == by_timer);
    EXPECT_EQ(by_press.on(AutomaticRunTimer), CommandEffect::None);
    EXPECT_TRUE(by_press.automatic());
}

// Once closing has begun no command starts a run again, whatever comes in between.
TEST(MainWindowState, NoRunStartsOnceClosingBegan) {
    for (const auto& path : std::vector<std::vector<WindowCommand>>{
             {Close}, {Print, Confirmed, Close}, {AutomaticRunArmed, Close}, {AutomaticRunArmed, Print, RunEnded}}) {
        MainWindowState state;
        for (const WindowCommand step : path) state.on(step);
        for (const WindowCommand command : kCommands) {
            const CommandEffect effect = state.on(command);
            EXPECT_NE(effect, CommandEffect::StartRun) << batch_print::name_of(command);
            EXPECT_NE(effect, CommandEffect::StartAutomaticRun) << batch_print::name_of(command);
            EXPECT_NE(effect, CommandEffect::AskToStart) << batch_print::name_of(command);
            EXPECT_TRUE(state.closing()) << batch_print::name_of(command);
        }
    }
}

// The commands that can still come in a state. The run's side always reports the end of a run
// and of the Office shutdown. An automatic run hides the window: the user then has only the icon
// (its stop and list while the run lasts, and the notice while one waits, which the icon ends
// itself when the area can show no icon at all), and the armed timer ticks. A shown window takes
// every command of the user's.
std::vector<WindowCommand> commands_that_can_come(const MainWindowState& state) {
    std::vector<WindowCommand> coming;
    if (state.run_in_progress()) coming.insert(coming.end(), {RunEnded, NoticeShown});
    if (state.phase() == WindowPhase::ShuttingDown) coming.push_back(ShutdownEnded);
    if (state.automatic() && state.phase() == WindowPhase::Idle) coming.push_back(AutomaticRunTimer);
    const bool hidden = state.automatic() && state.phase() != WindowPhase::Idle;
    if (!hidden) {
        coming.insert(coming.end(), {Print, Confirmed, Declined, Close, EditSelection});
    } else {
        if (state.phase() == WindowPhase::Running) coming.insert(coming.end(), {Stop, ShowList});
        if (state.notice_waits()) coming.push_back(NoticeOver);
    }
    return coming;
}

// Every state that some order of commands reaches, starting from a new window.
std::vector<MainWindowState> reachable_states() {
    std::vector<MainWindowState> seen{MainWindowState{}};
    for (std::size_t next = 0; next < seen.size(); ++next) {
        for (const WindowCommand command : kCommands) {
            MainWindowState after = seen[next];
            after.on(command);
            if (std::find(seen.begin(), seen.end(), after) == seen.end()) seen.push_back(after);
        }
    }
    return seen;
}

std::string describe(const MainWindowState& state) {
    return std::string(batch_print::name_of(state.phase())) + (state.automatic() ? ", automatic" : "") +
           (state.notice_waits() ? ", notice waits" : "");
}

// No state leaves a Gravelin that cannot end: from each, the commands that can still come there
// lead to the window's end.
TEST(MainWindowState, EveryReachableStateHasAWayOut) {
    const std::vector<MainWindowState> states = reachable_states();
    EXPECT_GE(states.size(), std::size(kTable));
    for (const MainWindowState& from : states) {
        SCOPED_TRACE(describe(from));
        if (from.phase() == WindowPhase::WaitingForNotice) {
            EXPECT_TRUE(from.notice_waits()) << "nothing waits hidden without a notice to see";
        }
        std::vector<MainWindowState> way{from};
        bool ends = false;
        for (std::size_t next = 0; next < way.size() && !ends; ++next) {
            for (const WindowCommand command : commands_that_can_come(way[next])) {
                MainWindowState after = way[next];
                after.on(command);
                ends = ends || after.phase() == WindowPhase::Closed;
                if (std::find(way.begin(), way.end(), after) == way.end()) way.push_back(after);
            }
        }
        EXPECT_TRUE(ends || from.phase() == WindowPhase::Closed) << "no way out";
    }
}

}  // namespace
