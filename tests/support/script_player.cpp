/*
 * Plays script steps into the machine while a virtual clock stands in for real time.
 * attach_test_hooks resets the player and installs the hooks, so steps and callbacks must be set
 * after it. From then on the program's own calls to the pump deliver due steps and move the clock.
 * A run that uses up its time or output budget, or waits for a key with no steps left, ends
 * through end_program, and the end hook throws the ProgramEnd.
 */
#include "support/script_player.h"

#include "platform/machine.h"

ScriptPlayer script_player;

namespace {

[[noreturn]] void end_by_throwing(const ProgramEnd& end) { throw end; }

[[noreturn]] void end_by_budget() { end_program(ProgramEnd{EndKind::budget, -1, {}, {}}); }

std::int64_t virtual_clock_ms() { return script_player.now_ms; }

// Handles every step that is due now; returns when a key was pushed or the
// next step lies in the future (or the script is done).
void deliver_due_steps() {
    ScriptPlayer& p = script_player;
    // A wait moves release_ms on and so stops the loop; steps with no wait between them are
    // delivered in one call. With press, wait 3000, press, the second key comes 3000 ms after the
    // first is due.
    while (p.next < p.steps.size() && p.release_ms <= p.now_ms) {
        const ScriptStep& step = p.steps[p.next++];
        switch (step.kind) {
            case ScriptStep::key: push_key(KeyEvent{step.value, step.shift_held || p.shift}); break;
            case ScriptStep::wait: p.release_ms += step.ms; break;
            case ScriptStep::snapshot:
                if (p.on_snapshot) p.on_snapshot(step.name);
                break;
            case ScriptStep::measure:
                if (p.on_measure) p.on_measure(step.name);
                break;
            case ScriptStep::shift:
                p.shift = step.value != 0;
                machine.shift_now = p.shift;
                break;
            case ScriptStep::resize: machine.terminal_rows = step.value; break;
        }
    }
}

void advance_to(std::int64_t ms) {
    ScriptPlayer& p = script_player;
    // release_ms can lie behind the clock when the program was busy past it; the clock then stays
    // where it is.
    if (ms > p.now_ms) p.now_ms = ms;
    if (p.now_ms - p.start_ms > p.time_budget_ms) end_by_budget();
}

// Lets virtual time pass as the pump of a real machine would: wait_ms < 0
// waits until a key is queued; otherwise time moves on by wait_ms, or less
// when a new key arrives meanwhile. A new terminal size ends the wait too.
void scripted_pump(int wait_ms) {
    ScriptPlayer& p = script_player;
    const int queued = machine.key_count, rows = machine.terminal_rows;
    // Compares with the counts on entry, so keys that were queued before do not cut a timed wait
    // short.
    auto woken = [&] { return machine.key_count > queued || machine.terminal_rows != rows; };
    deliver_due_steps();
    if (woken()) return;
    if (wait_ms < 0) {
        while (machine.key_count == 0 && !woken()) {
            // With no steps left no key can come, so the wait would last forever.
            if (p.next >= p.steps.size()) end_program(ProgramEnd{EndKind::stalled, -1, {}, {}});
            advance_to(p.release_ms);
            deliver_due_steps();
        }
        return;
    }
    const std::int64_t target = p.now_ms + wait_ms;
    // With the clock at 1000 and wait_ms 50, a key due at 1020 ends the wait there. A step due
    // exactly at 1050 is left to the last delivery below.
    while (p.next < p.steps.size() && p.release_ms < target) {
        advance_to(p.release_ms);
        deliver_due_steps();
        if (woken()) return;
    }
    advance_to(target);
    deliver_due_steps();
}

void count_output() {
    if (++script_player.output_bytes > script_player.output_budget) end_by_budget();
}

// No other program is started; the request itself becomes the recorded end of the run.
void replace_by_ending(const std::string&, const ProgramEnd& end) { end_program(end); }

}  // namespace

void attach_test_hooks(const DosDateTime& start, std::int64_t time_budget_ms, std::int64_t output_budget) {
    ScriptPlayer& p = script_player;
    p.steps.clear();
    p.next = 0;
    // The first steps are due at once, at the first call of the pump.
    p.start_ms = p.now_ms = p.release_ms = local_ms_from_date_time(start);
    p.time_budget_ms = time_budget_ms;
    p.output_budget = output_budget;
    p.output_bytes = 0;
    p.shift = false;
    p.on_snapshot = nullptr;
    p.on_measure = nullptr;

    machine.hooks = Hooks{};
    machine.hooks.pump = scripted_pump;
    machine.hooks.local_clock_ms = virtual_clock_ms;
    machine.hooks.output_tick = count_output;
    machine.hooks.replace = replace_by_ending;
    machine.hooks.end = end_by_throwing;
}

ScreenShot take_screen_shot() {
    ScreenShot shot;
    const TextScreen& s = machine.screen;
    shot.rows = s.rows;
    shot.cells.reserve(static_cast<std::size_t>(s.rows) * screen_columns);
    for (int r = 0; r < s.rows; ++r)
        for (int c = 0; c < screen_columns; ++c) shot.cells.push_back(s.cells[r][c]);
    shot.cursor_column = s.cursor_column;
    shot.cursor_row = s.cursor_row;
    shot.cursor_visible = machine.cursor_visible;
    shot.function_key_line_shown = machine.function_key_line_shown;
    shot.attribute = s.attribute;
    return shot;
}
