// The separator row R - 9 with its mark, and the free space below it
// (rows R - 8 to R - 2).
#include "common/bounded_text.h"
#include "console/screen_toolkit.h"
#include "frame/menu_frame.h"
#include "platform/console_services.h"
#include "state/program_state.h"

namespace {

constexpr unsigned char horizontal_line = 0x43;

char separator_mark(int kind) {
    switch (kind) {
        case 1: return 'C';  // description
        case 2: return 'S';  // calendar
        case 3: return 'M';  // a message in the free space
        case 4: return 'R';  // the restart
        default: return '*';
    }
}

}  // namespace

void draw_separator(int kind) {
    const int column = cursor_column(), row = cursor_row();
    const int separator_row = settings.row_count - 9;
    move_cursor(1, separator_row);
    for (int i = 0; i < 76; ++i) put_graphic(horizontal_line);
    if (kind == 3 || kind == 4) clear_free_space();
    move_cursor(77, separator_row);
    format_text(run_state.text_buffer, "[%c]", separator_mark(kind));
    write_coloured(run_state.text_buffer);
    put_graphic(horizontal_line);
    move_cursor(column, row);
}

void clear_free_space() {
    const int column = cursor_column(), row = cursor_row();
    for (int r = settings.row_count - 8; r <= settings.row_count - 2; ++r) {
        move_cursor(1, r);
        clear_to_line_end();
    }
    move_cursor(column, row);
}
