// Slot names from the headers, fitted to the list's columns on a scratch
// copy of the stand-in screen, with the console's own wrapping.
#include "host/slot_names.h"

#include <cstring>
#include <memory>

#include "common/shift_jis.h"
#include "deffile/line_text.h"
#include "deffile/section_lines.h"
#include "frame/menu_frame.h"
#include "host/check_pieces.h"
#include "platform/text_screen.h"
#include "state/program_state.h"

namespace {

// Screen rows and columns count from 1. The list holds two slots to a row: slots 0 and 1 stand on
// row 3, slots 2 and 3 on row 4, and so on.
constexpr int first_list_row = 3;

int slot_row(int slot) { return first_list_row + slot / 2; }
// An even slot ends just before its right-hand neighbour begins; an odd one has the rest of the
// row up to the screen's edge.
int slot_last_column(int slot) { return slot % 2 == 0 ? slot_column(slot + 1) - 1 : screen_columns; }
// The name starts two columns into its slot, so one more column is taken off here: a slot from
// column 3 to 40 would leave columns 5 to 40, which is 40 - 3 - 1 = 36.
int name_width(int slot) { return slot_last_column(slot) - slot_column(slot) - 1; }

// The slot whose part of the list holds the cell, or -1 (columns 1 and 2).
int slot_at(int column, int row) {
    if (row < first_list_row || column < slot_column(0)) return -1;
    const int slot = (row - first_list_row) * 2 + (column >= slot_column(1) ? 1 : 0);
    return slot < slot_total ? slot : -1;
}

}  // namespace

SlotName fit_slot_name(int slot, const std::string& name) {
    SlotName fitted;
    fitted.name = name;
    const auto screen = std::make_unique<TextScreen>();
    screen_clear(*screen);
    screen_move_cursor(*screen, slot_column(slot) + 2, slot_row(slot));
    // The whole name is drawn, not only the part that fits, because the cells it leaves behind are
    // what show below which slots it reaches.
    for (char c : name) screen_put_byte(*screen, static_cast<unsigned char>(c));

    const std::size_t width = static_cast<std::size_t>(name_width(slot));
    for (const char* c = name.c_str(); *c != '\0';) {
        const char* next = next_character(c);
        const std::size_t columns = static_cast<std::size_t>(next - c);  // a double-byte character takes two
        // The running total grows even for a character left out. Once one does not fit, no later,
        // narrower one can slip in, so shown is always an unbroken beginning of the name.
        if (fitted.columns + columns <= width) fitted.shown.append(c, next);
        fitted.columns += columns;
        c = next;
    }
    bool reached[slot_total] = {};
    for (int row = slot_row(slot); row <= screen->rows; ++row)
        for (int column = 1; column <= screen_columns; ++column) {
            const int other = slot_at(column, row);
            const Cell& cell = screen->cells[row - 1][column - 1];
            // Only cells with something visible count, so a blank of the name that falls on a
            // later slot does not mark it.
            if (other > slot && cell.code != ' ' && cell.code != 0) reached[other] = true;
        }
    for (int other = slot + 1; other < slot_total; ++other)
        if (reached[other])
            fitted.runs_over += (fitted.runs_over.empty() ? "" : ", ") + std::string(1, static_cast<char>('A' + other));
    return fitted;
}

std::vector<SlotName> slot_names(const std::string& dos_path) {
    std::vector<SlotName> names;
    SectionWalk walk;
    walk.path = dos_path.c_str();
    walk.file = dos_open_read(dos_path.c_str());
    if (walk.file == nullptr) return names;
    if (pass_over_option_block(walk) == 0) {
        char piece[line_piece_size];
        SectionLine kind;
        // The line is read before the count is tested, so with a full list one more line is taken
        // from the file and dropped. The names held so far give the next header its slot number.
        while (next_section_line(walk, piece, sizeof piece, kind) &&
               names.size() < static_cast<std::size_t>(slot_total))
            if (kind == SectionLine::header)
                names.push_back(fit_slot_name(static_cast<int>(names.size()), without_line_end(piece + 1)));
    }
    // Also reached when the option block did not return 0; the list is then empty.
    if (walk.file != nullptr) static_cast<void>(dos_close(walk.file));
    return names;
}
