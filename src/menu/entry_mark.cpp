// The letter of one list slot, normal or highlighted; a highlighted slot in
// free-space mode 1 also shows its description.
#include "console/console_services.h"
#include "console/screen_toolkit.h"
#include "control/program_state.h"
#include "menu/menu_frame.h"

void draw_entry_mark(int index, int column, int highlighted) {
    const int row = index / 2 + 3;
    move_cursor(column, row);
    set_text_attribute(static_cast<std::uint16_t>(highlighted ? settings.cursor_attribute : settings.mark_attribute));
    put_char(static_cast<unsigned char>('A' + index));
    set_text_attribute(normal_attribute);

    if (highlighted && settings.free_space_mode == 1) {
        clear_free_space();
        move_cursor(1, settings.row_count - 8);
        write_coloured(systems.entries[index].description);
        move_cursor(column, row);
    }
}
