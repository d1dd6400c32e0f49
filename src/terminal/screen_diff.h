// The diff of the text screen: from the frame the terminal shows (the
// bridge's copy) and the text screen wanted, the runs of text to draw and the
// cursor. It knows nothing of the terminal: the drawing layer puts each run
// at its place in its attribute.
//
// Rows and columns count from 1, as on the text screen. A run holds whole
// characters as Shift-JIS bytes: a double-byte character (two columns) is
// never split between runs, a half-width graphic code is two bytes in one
// column, and half a double-byte character without its partner is a blank.
// A run covers only cells that changed, widened to whole characters, in one
// attribute (a double-byte character takes its left cell's).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/text_screen.h"

struct DrawRun {
    int row = 1;
    int column = 1;
    std::string bytes;  // Shift-JIS
    std::uint16_t attribute = normal_attribute;
    bool operator==(const DrawRun&) const = default;
};

struct DrawCursor {
    int column = 1, row = 1;
    bool visible = true;  // shown, and on the screen
    bool operator==(const DrawCursor&) const = default;
};

// What the terminal shows. Not valid: unknown, so everything is drawn.
struct ShownScreen {
    bool valid = false;
    Cell cells[max_screen_rows][screen_columns];
    DrawCursor cursor;
};

struct ScreenDiff {
    std::vector<DrawRun> runs;  // by row, then column
    DrawCursor cursor;          // where the cursor goes, and whether it shows
    bool cursor_changed = false;
};

// The runs and the cursor that turn shown into wanted (its first wanted.rows rows).
ScreenDiff screen_diff(const ShownScreen& shown, const TextScreen& wanted, bool cursor_visible);

// Records that the terminal shows wanted now, with the diff's cursor.
void shown_screen_take(ShownScreen& shown, const TextScreen& wanted, const DrawCursor& cursor);

// The character at bytes[i] of a run: its cell code (one byte, or lead << 8 |
// trail) and the columns it takes (1, or 2 for a double-byte character).
// Moves i past it.
int run_next_character(const std::string& bytes, std::size_t& i, std::uint16_t& code);
