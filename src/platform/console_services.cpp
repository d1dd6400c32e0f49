// The console services on the stand-in screen: cursor, characters, rectangles
// and the work-area flags the program reads.
#include "platform/console_services.h"

#include "platform/machine.h"
#include "platform/machine_hooks.h"

namespace {

// The rows the terminal offers, within what the screen holds; 0: none offered.
int offered_rows() {
    const int rows = machine.terminal_rows;
    if (rows <= 0) return 0;
    return rows < min_screen_rows ? min_screen_rows : rows > max_screen_rows ? max_screen_rows : rows;
}

}  // namespace

// A cleared screen takes on the rows the terminal offers now.
void clear_screen() {
    if (offered_rows() != 0) machine.screen.rows = offered_rows();
    screen_clear(machine.screen);
}

bool screen_size_changed() { return offered_rows() != 0 && offered_rows() != machine.screen.rows; }

int take_offered_rows() {
    if (!screen_size_changed()) return 0;
    const int before = machine.screen.rows;
    screen_change_rows(machine.screen, offered_rows());
    return machine.screen.rows - before;
}

void anchor_bottom_rows(int rows) { machine.screen.anchored_rows = rows; }

std::uint64_t screen_clear_count() { return machine.screen.clears; }
void move_cursor(int column, int row) { screen_move_cursor(machine.screen, column, row); }
int cursor_column() { return machine.screen.cursor_column; }
int cursor_row() { return machine.screen.cursor_row; }

void put_char(unsigned char byte) {
    screen_put_byte(machine.screen, byte);
    machine_output_tick();
}

void put_text(const char* text) {
    for (; *text; ++text) put_char(static_cast<unsigned char>(*text));
}

void clear_to_line_end() { screen_clear_to_line_end(machine.screen); }

void save_screen_rect(int left, int top, int right, int bottom, Cell* buffer) {
    screen_save_rect(machine.screen, left, top, right, bottom, buffer);
}

void restore_screen_rect(int left, int top, int right, int bottom, const Cell* buffer) {
    screen_restore_rect(machine.screen, left, top, right, bottom, buffer);
}

void set_text_attribute(std::uint16_t attribute) { machine.screen.attribute = attribute; }

bool function_key_line_shown() { return machine.function_key_line_shown; }

// The system's function-key line, while shown, takes the bottom row.
int screen_rows() { return machine.function_key_line_shown ? machine.screen.rows - 1 : machine.screen.rows; }
