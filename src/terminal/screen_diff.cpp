// The runs of text and the cursor that bring the terminal's frame to the
// text screen wanted, double-byte characters kept whole.
#include "terminal/screen_diff.h"

#include "common/shift_jis.h"

namespace {

// Cell c (0-based) begins a double-byte character whose right half is there.
bool is_pair_left(const Cell* row, int c) {
    return row[c].kind == CellKind::wide_left && c + 1 < screen_columns && row[c + 1].kind == CellKind::wide_right &&
           row[c + 1].code == row[c].code;
}

// A code shown in one column. Codes that have no one-column character of
// their own (a lone lead byte, a double-byte code in a single cell) show as
// '?', an empty cell as a blank.
void append_narrow(std::string& bytes, std::uint16_t code) {
    if (code > 0xFF && is_half_width_graphic(code)) {
        bytes += static_cast<char>(code >> 8);
        bytes += static_cast<char>(code & 0xFF);
    } else if (code > 0xFF || is_lead_byte(static_cast<unsigned char>(code))) {
        bytes += '?';
    } else {
        bytes += code == 0 ? ' ' : static_cast<char>(code);
    }
}

// Appends the character that begins at cell c; returns the cells it covers.
int append_character(std::string& bytes, const Cell* row, int c) {
    const Cell& cell = row[c];
    if (is_pair_left(row, c)) {
        if (cell.code > 0xFF && !is_half_width_graphic(cell.code)) {
            bytes += static_cast<char>(cell.code >> 8);
            bytes += static_cast<char>(cell.code & 0xFF);
        } else {  // a one-column code in two cells: the code, then a blank
            append_narrow(bytes, cell.code);
            bytes += ' ';
        }
        return 2;
    }
    if (cell.kind != CellKind::single) {  // half a character
        bytes += ' ';
        return 1;
    }
    append_narrow(bytes, cell.code);
    return 1;
}

void diff_row(const Cell* shown, const Cell* wanted, bool all, int row, std::vector<DrawRun>& runs) {
    bool changed[screen_columns];
    for (int c = 0; c < screen_columns; ++c) changed[c] = all || !(shown[c] == wanted[c]);
    // A double-byte character is drawn whole when either half changed.
    for (int c = 0; c + 1 < screen_columns; ++c)
        if (is_pair_left(wanted, c) && (changed[c] || changed[c + 1])) changed[c] = changed[c + 1] = true;

    bool in_run = false;
    for (int c = 0; c < screen_columns;) {
        if (!changed[c]) {
            in_run = false;
            ++c;
            continue;
        }
        const std::uint16_t attribute = wanted[c].attribute;
        if (!in_run || runs.back().attribute != attribute) runs.push_back(DrawRun{row, c + 1, {}, attribute});
        in_run = true;
        c += append_character(runs.back().bytes, wanted, c);
    }
}

}  // namespace

ScreenDiff screen_diff(const ShownScreen& shown, const TextScreen& wanted, bool cursor_visible) {
    ScreenDiff diff;
    for (int r = 0; r < wanted.rows; ++r) diff_row(shown.cells[r], wanted.cells[r], !shown.valid, r + 1, diff.runs);
    const bool on_screen = wanted.cursor_column >= 1 && wanted.cursor_column <= screen_columns &&
                           wanted.cursor_row >= 1 && wanted.cursor_row <= wanted.rows;
    diff.cursor = DrawCursor{wanted.cursor_column, wanted.cursor_row, cursor_visible && on_screen};
    diff.cursor_changed = !shown.valid || diff.cursor != shown.cursor;
    return diff;
}

void shown_screen_take(ShownScreen& shown, const TextScreen& wanted, const DrawCursor& cursor) {
    for (int r = 0; r < wanted.rows; ++r)
        for (int c = 0; c < screen_columns; ++c) shown.cells[r][c] = wanted.cells[r][c];
    shown.valid = true;
    shown.cursor = cursor;
}

int run_next_character(const std::string& bytes, std::size_t& i, std::uint16_t& code) {
    const auto byte = static_cast<unsigned char>(bytes[i]);
    if (is_lead_byte(byte) && i + 1 < bytes.size()) {
        code = static_cast<std::uint16_t>(byte << 8 | static_cast<unsigned char>(bytes[i + 1]));
        i += 2;
        return is_half_width_graphic(code) ? 1 : 2;
    }
    code = byte;
    ++i;
    return 1;
}
