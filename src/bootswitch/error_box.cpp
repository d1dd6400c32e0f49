// The message box in the free space of the main screen: two texts in green,
// a blinking mark below them and the bell; it waits for one key.
#include "bootswitch/boot_drive_check.h"
#include "common/bounded_text.h"
#include "console/screen_toolkit.h"
#include "frame/menu_frame.h"
#include "platform/console_services.h"
#include "state/program_state.h"

int show_error_box(const char* first_text, const char* second_text) {
    draw_separator(3);
    move_cursor(1, settings.row_count - 7);
    format_text(run_state.text_buffer, "\x1b[32m%-2s%-54s\n%s\x1b[m", first_text, second_text, "\x1b[37;5m▼\x1b[m\a");
    write_coloured(run_state.text_buffer);
    const int key_code = get_key();
    key_click(0);
    draw_separator(settings.free_space_mode);
    return key_code;
}
