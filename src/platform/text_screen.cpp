// The text screen grid: put_byte's rules, scrolling, clearing and rectangle
// copies. Columns and rows are 1-based in the interface, 0-based in cells.
// A double-byte character is a wide_left cell followed by a wide_right cell,
// both holding the full code; no operation leaves one half without the other.
#include "platform/text_screen.h"

#include <algorithm>

#include "common/shift_jis.h"

namespace {

Cell& cell_at(TextScreen& screen, int column, int row) { return screen.cells[row - 1][column - 1]; }

// A blank in place of a half whose partner is being overwritten.
void blank_cell(Cell& cell) {
    cell.code = ' ';
    cell.kind = CellKind::single;
}

// Blanks the other half of a wide character at (column, row), if any.
void break_wide_pair(TextScreen& screen, int column, int row) {
    Cell& cell = cell_at(screen, column, row);
    if (cell.kind == CellKind::wide_left && column < screen_columns)
        blank_cell(cell_at(screen, column + 1, row));
    else if (cell.kind == CellKind::wide_right && column > 1)
        blank_cell(cell_at(screen, column - 1, row));
}

// Turns halves left without their partner (after a rectangle copy) into blanks.
void repair_row(TextScreen& screen, int row) {
    Cell* cells = screen.cells[row - 1];
    for (int i = 0; i < screen_columns; ++i) {
        bool left_ok = i + 1 < screen_columns && cells[i + 1].kind == CellKind::wide_right;
        bool right_ok = i > 0 && cells[i - 1].kind == CellKind::wide_left;
        if ((cells[i].kind == CellKind::wide_left && !left_ok) || (cells[i].kind == CellKind::wide_right && !right_ok))
            blank_cell(cells[i]);
    }
}

void line_feed(TextScreen& screen) {
    if (screen.cursor_row < screen.rows)
        ++screen.cursor_row;
    else
        screen_scroll_up(screen);
}

// Moves the cursor one column on, wrapping to the next row after column 80.
void advance(TextScreen& screen) {
    if (++screen.cursor_column > screen_columns) {
        screen.cursor_column = 1;
        line_feed(screen);
    }
}

void put_single(TextScreen& screen, std::uint16_t code) {
    break_wide_pair(screen, screen.cursor_column, screen.cursor_row);
    cell_at(screen, screen.cursor_column, screen.cursor_row) = Cell{code, screen.attribute, CellKind::single};
    advance(screen);
}

void put_wide(TextScreen& screen, std::uint16_t code) {
    if (screen.cursor_column == screen_columns) put_single(screen, ' ');  // no room for both halves
    int column = screen.cursor_column, row = screen.cursor_row;
    break_wide_pair(screen, column, row);
    break_wide_pair(screen, column + 1, row);
    cell_at(screen, column, row) = Cell{code, screen.attribute, CellKind::wide_left};
    cell_at(screen, column + 1, row) = Cell{code, screen.attribute, CellKind::wide_right};
    advance(screen);
    advance(screen);
}

void put_control_or_single(TextScreen& screen, unsigned char byte) {
    switch (byte) {
        case 7: ++screen.bells; break;
        case 8:
            if (screen.cursor_column > 1) --screen.cursor_column;
            break;
        case 9: {
            int next = (screen.cursor_column - 1) / 8 * 8 + 9;
            if (next > screen_columns) {  // no stop left on this row: the next row begins
                screen.cursor_column = 1;
                line_feed(screen);
            } else {
                screen.cursor_column = next;
            }
            break;
        }
        case 10: line_feed(screen); break;
        case 13: screen.cursor_column = 1; break;
        default: put_single(screen, byte); break;
    }
}

}  // namespace

bool is_half_width_graphic(std::uint16_t code) {
    unsigned lead = code >> 8, trail = code & 0xFF;
    return lead == 0x85 || (lead == 0x86 && trail < 0x9F);
}

void screen_clear(TextScreen& screen) {
    for (int row = 0; row < max_screen_rows; ++row)
        for (Cell& cell : screen.cells[row]) cell = Cell{};
    screen.cursor_column = 1;
    screen.cursor_row = 1;
    screen.pending_lead = -1;
    screen.anchored_rows = 0;
    ++screen.clears;
}

void screen_change_rows(TextScreen& screen, int rows) {
    if (rows < min_screen_rows || rows > max_screen_rows || rows == screen.rows) return;
    static Cell before[max_screen_rows][screen_columns];  // static: the whole grid is large for the stack
    std::copy(&screen.cells[0][0], &screen.cells[0][0] + max_screen_rows * screen_columns, &before[0][0]);
    const int anchored = screen.anchored_rows < rows && screen.anchored_rows < screen.rows ? screen.anchored_rows : 0;
    const int top_rows = screen.rows - anchored, shift = rows - screen.rows;
    // The row of the old screen that row r (from 1) of the new one shows; 0: none.
    auto source_row = [&](int row) {
        if (row > rows - anchored) return row - shift;
        return row <= top_rows ? row : 0;
    };
    for (int row = 1; row <= max_screen_rows; ++row) {
        const int from = row <= rows ? source_row(row) : 0;
        for (int column = 0; column < screen_columns; ++column)
            screen.cells[row - 1][column] = from > 0 ? before[from - 1][column] : Cell{};
    }
    if (screen.cursor_row > top_rows) screen.cursor_row += shift;
    if (screen.cursor_row > rows) screen.cursor_row = rows;
    if (screen.cursor_row < 1) screen.cursor_row = 1;
    screen.rows = rows;
}

void screen_move_cursor(TextScreen& screen, int column, int row) {
    if (column < 1 || column > screen_columns || row < 1 || row > screen.rows) return;
    screen.cursor_column = column;
    screen.cursor_row = row;
    screen.pending_lead = -1;
}

// A lead byte waits for its trail. A byte that cannot be a trail shows the
// waiting lead as a single cell of its own and is then taken by itself.
void screen_put_byte(TextScreen& screen, unsigned char byte) {
    if (screen.pending_lead >= 0) {
        std::uint16_t lead = static_cast<std::uint16_t>(screen.pending_lead);
        screen.pending_lead = -1;
        if (is_trail_byte(byte)) {
            std::uint16_t code = static_cast<std::uint16_t>(lead << 8 | byte);
            if (is_half_width_graphic(code))
                put_single(screen, code);
            else
                put_wide(screen, code);
            return;
        }
        put_single(screen, lead);
    }
    if (is_lead_byte(byte)) {
        screen.pending_lead = byte;
        return;
    }
    put_control_or_single(screen, byte);
}

void screen_clear_to_line_end(TextScreen& screen) {
    int row = screen.cursor_row;
    break_wide_pair(screen, screen.cursor_column, row);
    for (int column = screen.cursor_column; column <= screen_columns; ++column) cell_at(screen, column, row) = Cell{};
}

// The rows lie one after the other: one copy moves them all up.
void screen_scroll_up(TextScreen& screen) {
    Cell* first = &screen.cells[0][0];
    std::copy(first + screen_columns, first + screen.rows * screen_columns, first);
    for (Cell& cell : screen.cells[screen.rows - 1]) cell = Cell{};
}

void screen_save_rect(const TextScreen& screen, int left, int top, int right, int bottom, Cell* buffer) {
    for (int row = top; row <= bottom; ++row)
        for (int column = left; column <= right; ++column, ++buffer)
            if (row >= 1 && row <= screen.rows && column >= 1 && column <= screen_columns)
                *buffer = screen.cells[row - 1][column - 1];
            else
                *buffer = Cell{};
}

void screen_restore_rect(TextScreen& screen, int left, int top, int right, int bottom, const Cell* buffer) {
    for (int row = top; row <= bottom; ++row) {
        bool on_screen = row >= 1 && row <= screen.rows;
        for (int column = left; column <= right; ++column, ++buffer)
            if (on_screen && column >= 1 && column <= screen_columns) cell_at(screen, column, row) = *buffer;
        if (on_screen) repair_row(screen, row);
    }
}
