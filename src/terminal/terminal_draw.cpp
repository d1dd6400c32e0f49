// Drawing the screen diff's runs and the cursor through ncursesw, or the
// message of a terminal too small for the screen.
#include "terminal/terminal_draw.h"

#include <time.h>
#include <wchar.h>

#include <ncursesw/curses.h>

#include "common/bounded_text.h"
#include "platform/machine.h"
#include "terminal/bell_limiter.h"
#include "terminal/screen_diff.h"
#include "terminal/terminal_glyphs.h"

namespace {

ShownScreen shown;
int shown_rows = 0;    // the screen's rows when shown was filled
int cursor_mode = -1;  // what curs_set was last given
bool too_small_shown = false;
BellLimiter bell;
std::int64_t last_update_ms = 0;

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

// Draws a run. A glyph that the terminal shows narrow in a double-byte
// character's place gets a blank beside it, so the columns stay in place;
// one that it shows wide in a single column becomes '?'.
void draw_run(const DrawRun& run) {
    const int line = run.row - 1;
    int column = run.column - 1;
    for (std::size_t i = 0; i < run.bytes.size();) {
        std::uint16_t code = 0;
        const int columns = run_next_character(run.bytes, i, code);
        const char32_t glyph = terminal_glyph(code);
        const int width = wcwidth(static_cast<wchar_t>(glyph));
        if (columns == 2 && width == 2) {
            put_glyph(line, column, glyph, run.attribute);
        } else {
            put_glyph(line, column, width == 1 ? glyph : U'?', run.attribute);
            if (columns == 2) put_glyph(line, column + 1, U' ', run.attribute);
        }
        column += columns;
    }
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
    shown.valid = false;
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
    bell_limiter_start(bell, machine.screen.bells);
    terminal_draw_invalidate();
}

void terminal_draw_invalidate() {
    erase();
    shown.valid = false;
    too_small_shown = false;
    cursor_mode = -1;
    clearok(curscr, TRUE);
}

std::int64_t terminal_draw_last_ms() { return last_update_ms; }

std::int64_t terminal_draw_bell_due_ms() { return bell_limiter_due_ms(bell, machine.screen.bells); }

void terminal_draw_update() {
    const std::int64_t now = terminal_steady_ms();
    last_update_ms = now;
    if (bell_limiter_ring(bell, machine.screen.bells, now)) beep();
    if (shown_rows != machine.screen.rows) {  // a screen laid out for another size
        terminal_draw_invalidate();
        shown_rows = machine.screen.rows;
    }
    if (!terminal_big_enough()) {
        show_too_small();
        return;
    }
    const ScreenDiff diff = screen_diff(shown, machine.screen, machine.cursor_visible);
    if (diff.runs.empty() && !diff.cursor_changed && cursor_mode >= 0) return;
    for (const DrawRun& run : diff.runs) draw_run(run);
    if (diff.cursor.visible) move(diff.cursor.row - 1, diff.cursor.column - 1);
    set_cursor_mode(diff.cursor.visible ? 1 : 0);
    refresh();
    shown_screen_take(shown, machine.screen, diff.cursor);
}
