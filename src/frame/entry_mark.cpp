// The letter of one list slot, normal or highlighted; a highlighted slot in
// free-space mode 1 also shows its description.
#include <cstring>

#include "common/bounded_text.h"
#include "console/screen_toolkit.h"
#include "frame/menu_frame.h"
#include "platform/console_services.h"
#include "state/program_state.h"

namespace {

// Writes the description line by line as far as the free space reaches (its
// lines are at most 79 characters, so none wraps). More lines would run over
// the function-key bar and scroll the whole screen.
void write_description(const char* text) {
    const int last_row = settings.row_count - 2;
    char line[sizeof systems.entries[0].description];
    while (*text != '\0' && cursor_row() <= last_row) {
        const char* end = std::strchr(text, '\n');
        const std::size_t length = end ? static_cast<std::size_t>(end - text) + 1 : std::strlen(text);
        copy_text_n(line, text, length);
        write_coloured(line);
        text += length;
    }
}

}  // namespace

void draw_entry_mark(int index, int column, int highlighted) {
    const int row = index / 2 + 3;
    move_cursor(column, row);
    set_text_attribute(static_cast<std::uint16_t>(highlighted ? settings.cursor_attribute : settings.mark_attribute));
    put_char(static_cast<unsigned char>('A' + index));
    set_text_attribute(normal_attribute);

    if (highlighted && settings.free_space_mode == 1) {
        clear_free_space();
        move_cursor(1, settings.row_count - 8);
        write_description(systems.entries[index].description);
        move_cursor(column, row);
    }
}
