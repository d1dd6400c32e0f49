// The function-key bar on the last row: f1 to f5 at columns 5 to 38, f6 to
// f10 at columns 43 to 76, each label in reverse white. With the bar the
// screen is the main screen, whose last ten rows (separator, free space, the
// empty row and the bar) are laid out from the bottom: a new terminal size
// keeps them there.
#include "common/bounded_text.h"
#include "console/screen_toolkit.h"
#include "frame/menu_frame.h"
#include "platform/console_services.h"
#include "state/program_state.h"

namespace {

constexpr int bottom_block_rows = 10;  // R - 9 to R

}  // namespace

void draw_function_key_bar() {
    const int column = cursor_column(), row = cursor_row();
    anchor_bottom_rows(bottom_block_rows);
    move_cursor(1, settings.row_count);
    const bool editor_keys = systems.edit_template[0] != '\0';
    for (int key = 0; key < 10; ++key) {
        if (key == 0 || key == 5) write_standard_output("   ");
        const bool blank = (key == 5 || key == 6) && !editor_keys;
        format_text(run_state.text_buffer, " \x1b[47m%.6s\x1b[m", blank ? "      " : systems.key_labels[key]);
        write_coloured(run_state.text_buffer);
    }
    move_cursor(column, row);
}
