// The stand-in PC-98 text screen: an in-memory grid of 80 x rows cells and a
// cursor. Columns and rows are counted from 1 at the top left, as the console
// services take them; the arrays are 0-based. A cell holds one Shift-JIS
// character code and a 16-bit attribute (colour in bits 0-3, 0x100 blink,
// 0x200 reverse, 0x400 underline). A double-byte character fills two cells:
// the left one (wide_left) and its continuation (wide_right), both holding
// the full code. A half-width graphic character (lead 0x85, or 0x86 with a
// trail below 0x9F) fills one cell. This grid is the single truth of what is
// on screen; it never draws.
#pragma once

#include <cstdint>
#include <string>

#include "common/screen_cell.h"
#include "common/shift_jis.h"

constexpr int screen_columns = 80;
constexpr int min_screen_rows = 25;
constexpr int max_screen_rows = 100;

struct TextScreen {
    int rows = min_screen_rows;
    Cell cells[max_screen_rows][screen_columns];
    int cursor_column = 1;
    int cursor_row = 1;
    std::uint16_t attribute = normal_attribute;  // for what is written next
    int pending_lead = -1;                       // a lead byte waiting for its trail
    std::uint64_t bells = 0;                     // BEL characters written so far
    // Rows at the bottom laid out from the bottom (the main screen's
    // separator, free space and function-key bar); 0 for a screen written
    // from the top. A clear makes it 0.
    int anchored_rows = 0;
    std::uint64_t clears = 0;  // screen_clear calls so far
};

// True for the codes that take one cell although they have two bytes.
bool is_half_width_graphic(std::uint16_t code);

void screen_clear(TextScreen& screen);
// Another number of rows for what is on screen: the rows above the anchored
// ones stay where they are, the anchored rows keep their distance from the
// bottom, and rows that neither fills are blank; the cursor moves with its
// row and stays on the screen.
void screen_change_rows(TextScreen& screen, int rows);
void screen_move_cursor(TextScreen& screen, int column, int row);
// One byte at the cursor with put_char's rules (wrap, scroll, CR, LF, BS, TAB, BEL).
void screen_put_byte(TextScreen& screen, unsigned char byte);
void screen_clear_to_line_end(TextScreen& screen);
void screen_scroll_up(TextScreen& screen);

// Cells of the inclusive rectangle, row by row, to or from buffer (width * height cells).
void screen_save_rect(const TextScreen& screen, int left, int top, int right, int bottom, Cell* buffer);
void screen_restore_rect(TextScreen& screen, int left, int top, int right, int bottom, const Cell* buffer);
