// The one pop-up window: columns 26 to 54 in three heights, over a background
// buffer of columns 24 to 56, rows 6 to 17, with a close and a shake.
#include "console/screen_toolkit.h"
#include "platform/console_services.h"
#include "state/screen_state.h"

namespace {

constexpr int frame_left = 26, frame_right = 54;

void restore_background() { restore_screen_rect(save_left, save_top, save_right, save_bottom, popup.background); }

void write_blanks(int column, int row, int count) {
    move_cursor(column, row);
    for (int i = 0; i < count; ++i) put_char(' ');
}

void open_window(int top, int bottom) {
    save_screen_rect(save_left, save_top, save_right, save_bottom, popup.background);
    popup.top = top;
    popup.bottom = bottom;
    popup.open = true;
    popup.opened_at_clear = screen_clear_count();
    for (int row = top; row < bottom; ++row) write_blanks(frame_left, row, frame_right - frame_left);

    const struct {
        int column, row;
        unsigned char code;
    } corners[] = {
        {frame_right, bottom, 0x5E}, {frame_left, top, 0x52}, {frame_right, top, 0x56}, {frame_left, bottom, 0x5A}};
    for (const auto& corner : corners) {
        move_cursor(corner.column, corner.row);
        put_graphic(corner.code);
    }
    for (int row : {top, bottom}) {
        move_cursor(frame_left + 1, row);
        for (int column = frame_left + 1; column < frame_right; ++column) put_graphic(0x44);
    }
    for (int column : {frame_left, frame_right})
        for (int row = top + 1; row < bottom; ++row) {
            move_cursor(column, row);
            put_graphic(0x46);
        }
    for (int row = top + 1; row < bottom; ++row) write_blanks(frame_left + 1, row, frame_right - frame_left - 1);
}

// Moves the window a few columns to and fro over the background; the work
// buffers are of fixed size, so a shake cannot fail for want of memory.
void shake_window() {
    if (popup.top == 0) return;  // no window was ever opened
    int top = popup.top, bottom = popup.bottom;
    Cell window[save_width * save_height];
    Cell under[save_width * save_height];
    save_screen_rect(save_left, top, save_right, bottom, window);
    restore_background();
    for (int offset : {2, -2, 2, -2, 2, 0}) {
        save_screen_rect(save_left + offset, top, save_right + offset, bottom, under);
        restore_screen_rect(save_left + offset, top, save_right + offset, bottom, window);
        delay_ms(70);
        restore_screen_rect(save_left + offset, top, save_right + offset, bottom, under);
    }
    restore_screen_rect(save_left, top, save_right, bottom, window);
}

}  // namespace

void popup_window(int kind) {
    switch (kind) {
        case popup_close:
            restore_background();
            popup.open = false;
            break;
        case popup_large: open_window(7, 16); break;
        case popup_medium: open_window(7, 15); break;
        case popup_small: open_window(10, 14); break;
        case popup_shake: shake_window(); break;
        default: break;
    }
}
