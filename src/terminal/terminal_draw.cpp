#include "terminal/terminal_draw.h"

#include <time.h>
#include <wchar.h>

#include <ncursesw/curses.h>

#include "common/bounded_text.h"
#include "platform/machine.h"
#include "terminal/terminal_glyphs.h"

namespace {

struct ShownCursor {
    int column = 0, row = 0;
    bool visible = true;
};

Cell shown[max_screen_rows][screen_columns];
bool shown_valid = false;
int shown_rows = 0;           // the screen's rows when shown was filled
ShownCursor shown_cursor;
int cursor_mode = -1;         // what curs_set was last given
bool too_small_shown = false;
std::uint64_t bells_rung = 0;
std::int64_t last_bell_ms = -1000;
std::int64_t last_update_ms = 0;

constexpr std::int64_t bell_interval_ms = 200;

// Colour pairs 1 to 8 hold the screen's colours on black, by curses colour.
short colour_pair(std::uint16_t attribute) {
    const int pc98 = attribute & 0x7;  // bit 0 blue, bit 1 green, bit 2 red
    const int curses_colour = (pc98 & 4 ? COLOR_RED : 0) | (pc98 & 2 ? COLOR_GREEN : 0) | (pc98 & 1 ? COLOR_BLUE : 0);
    return static_cast<short>(1 + curses_colour);
}

attr_t video_attributes(std::uint16_t attribute) {
    attr_t result = A_NORMAL;
    if (attribute & 0x200) result |= A_REVERSE;
    if (attribute & 0x400) result |= A_UNDERLINE;
    if (attribute & 0x100) result |= A_BLINK;
    return result;
}

void put_glyph(int line, int column, char32_t glyph, std::uint16_t attribute) {
    wchar_t text[2] = {static_cast<wchar_t>(glyph), L'\0'};
    cchar_t cell;
    setcchar(&cell, text, video_attributes(attribute), has_colors() ? colour_pair(attribute) : 0, nullptr);
    mvadd_wch(line, column, &cell);  // the bottom-right cell reports an error it does not have
}

// Draws cell c (0-based) of a screen row. A double-byte character is drawn
// from its left cell and covers the right one; a glyph that the terminal
// shows narrow gets a blank beside it, so the columns stay in place.
void draw_cell(int line, const Cell* row, int c) {
    const Cell& cell = row[c];
    const bool pair_left = cell.kind == CellKind::wide_left && c + 1 < screen_columns &&
                           row[c + 1].kind == CellKind::wide_right && row[c + 1].code == cell.code;
    const bool pair_right = cell.kind == CellKind::wide_right && c > 0 && row[c - 1].kind == CellKind::wide_left &&
                            row[c - 1].code == cell.code;
    if (pair_right) return;
    if (cell.kind != CellKind::single && !pair_left) {  // half a character: blank
        put_glyph(line, c, U' ', cell.attribute);
        return;
    }
    const char32_t glyph = terminal_glyph(cell.code);
    const int width = wcwidth(static_cast<wchar_t>(glyph));
    if (pair_left && width == 2) {
        put_glyph(line, c, glyph, cell.attribute);
    } else if (pair_left) {
        put_glyph(line, c, width == 1 ? glyph : U'?', cell.attribute);
        put_glyph(line, c + 1, U' ', row[c + 1].attribute);
    } else {
        put_glyph(line, c, width == 1 ? glyph : U'?', cell.attribute);
    }
}

// Draws the changed stretch of one row; true when something changed.
bool draw_row(int r) {
    const Cell* row = machine.screen.cells[r];
    int first = -1, last = -1;
    for (int c = 0; c < screen_columns; ++c) {
        if (shown_valid && row[c] == shown[r][c]) continue;
        if (first < 0) first = c;
        last = c;
    }
    if (first < 0) return false;
    if (first > 0 && row[first].kind == CellKind::wide_right) --first;
    if (last + 1 < screen_columns && row[last].kind == CellKind::wide_left) ++last;
    for (int c = first; c <= last; ++c) {
        draw_cell(r, row, c);
        shown[r][c] = row[c];
    }
    return true;
}

void set_cursor_mode(int mode) {
    if (mode == cursor_mode) return;
    curs_set(mode);
    cursor_mode = mode;
}

bool terminal_big_enough() { return COLS >= screen_columns && LINES >= machine.screen.rows; }

void show_too_small() {
    if (too_small_shown) return;
    erase();
    char message[160];
    format_text(message, "The terminal is %d x %d; VEMRO needs at least %d x %d.", COLS, LINES, screen_columns,
                machine.screen.rows);
    mvaddnstr(0, 0, message, COLS > 0 ? COLS : 0);
    set_cursor_mode(0);
    refresh();
    too_small_shown = true;
    shown_valid = false;
}

void ring_new_bells(std::int64_t now) {
    if (machine.screen.bells == bells_rung || now - last_bell_ms < bell_interval_ms) return;
    beep();
    bells_rung = machine.screen.bells;
    last_bell_ms = now;
}

}  // namespace

std::int64_t terminal_steady_ms() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

void terminal_draw_begin() {
    if (has_colors()) {
        start_color();
        const bool bright_colours = COLORS >= 16;
        for (short colour = 0; colour < 8; ++colour) {
            const short foreground = bright_colours && colour != COLOR_BLACK ? static_cast<short>(colour + 8) : colour;
            init_pair(static_cast<short>(1 + colour), foreground, COLOR_BLACK);
        }
    }
    bells_rung = machine.screen.bells;
    terminal_draw_invalidate();
}

void terminal_draw_invalidate() {
    erase();
    shown_valid = false;
    too_small_shown = false;
    shown_cursor = ShownCursor{};
    cursor_mode = -1;
    clearok(curscr, TRUE);
}

std::int64_t terminal_draw_last_ms() { return last_update_ms; }

std::int64_t terminal_draw_bell_due_ms() {
    return machine.screen.bells == bells_rung ? -1 : last_bell_ms + bell_interval_ms;
}

void terminal_draw_update() {
    const std::int64_t now = terminal_steady_ms();
    last_update_ms = now;
    ring_new_bells(now);
    if (shown_rows != machine.screen.rows) {  // a screen laid out for another size
        terminal_draw_invalidate();
        shown_rows = machine.screen.rows;
    }
    if (!terminal_big_enough()) {
        show_too_small();
        return;
    }
    bool changed = false;
    for (int r = 0; r < machine.screen.rows; ++r) changed = draw_row(r) || changed;
    shown_valid = true;

    const TextScreen& screen = machine.screen;
    const ShownCursor cursor{screen.cursor_column, screen.cursor_row, machine.cursor_visible};
    const bool cursor_moved = cursor.column != shown_cursor.column || cursor.row != shown_cursor.row ||
                              cursor.visible != shown_cursor.visible;
    if (!changed && !cursor_moved && cursor_mode >= 0) return;
    const bool on_screen = cursor.column >= 1 && cursor.column <= screen_columns && cursor.row >= 1 &&
                           cursor.row <= screen.rows;
    if (on_screen) move(cursor.row - 1, cursor.column - 1);
    set_cursor_mode(cursor.visible && on_screen ? 1 : 0);
    refresh();
    shown_cursor = cursor;
}
