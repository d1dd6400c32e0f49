// The output side of the terminal bridge. It keeps a copy of the frame the
// terminal shows and, at each update, draws the runs of the screen diff
// (screen_diff.h) through the terminal library, then the cursor; the text
// screen itself never draws. Row r, column c of the screen (from 1) is
// terminal line r - 1, column c - 1. A terminal smaller than the screen shows
// a message instead.
#pragma once

#include <cstdint>

// Colours and the first frame; call once the terminal library has started.
void terminal_draw_begin();
// Brings the terminal up to date with the text screen, and rings the bell
// once for BEL characters written since the last ring (bell_limiter.h).
void terminal_draw_update();
// Forgets what the terminal shows, so the next update clears it and draws
// everything (after a child program used the terminal, or a resize).
void terminal_draw_invalidate();
// When a bell written but not rung yet may ring (steady milliseconds); -1
// when none waits.
std::int64_t terminal_draw_bell_due_ms();
// Milliseconds of a steady clock when the terminal was last brought up to date.
std::int64_t terminal_draw_last_ms();
std::int64_t terminal_steady_ms();
