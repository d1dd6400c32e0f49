// The screen follows the terminal's size while the program waits for a key:
// what is on screen is laid out for the new rows as it stands (the main
// screen's bottom rows keep their place from the bottom, the rest stays),
// so a resize changes no state: the free-space mode, the highlight, the
// count-down, an open dialog or help page stay as they were. An open pop-up
// window stays where it is over its background, which is laid out anew.
#include "console/screen_toolkit.h"
#include "platform/console_services.h"
#include "state/program_state.h"
#include "state/screen_state.h"

namespace {

constexpr int window_left = 26, window_right = 54;  // the window's frame, inside the saved background

bool window_open() { return popup.open && popup.opened_at_clear == screen_clear_count(); }

}  // namespace

void follow_screen_size() {
    if (!screen_size_changed()) return;
    const bool window = window_open();
    const int column = cursor_column(), row = cursor_row();
    const bool cursor_in_window =
        window && column >= window_left && column <= window_right && row >= popup.top && row <= popup.bottom;
    Cell shown[save_width * save_height];
    if (window) {
        save_screen_rect(window_left, popup.top, window_right, popup.bottom, shown);
        restore_screen_rect(save_left, save_top, save_right, save_bottom, popup.background);
    }
    settings.row_count = static_cast<std::int16_t>(settings.row_count + take_offered_rows());
    if (window) {
        save_screen_rect(save_left, save_top, save_right, save_bottom, popup.background);
        restore_screen_rect(window_left, popup.top, window_right, popup.bottom, shown);
    }
    if (cursor_in_window) move_cursor(column, row);
}
