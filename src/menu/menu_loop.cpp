// The menu loop: polls the keyboard and the clock, runs the count-down that
// chooses slot 0 by itself, moves the highlight and hands every other wish
// back to the main driver as a MenuResult.
//
// The loop never waits for a key: key_pending lets one poll interval pass
// when no key waits (on the host, up to the clock's next second), so an idle
// menu sleeps between passes and still keeps the clock and the count-down
// current. A new terminal size is followed while the loop polls (the
// console's key_pending): the screen is laid out for it, and the loop goes on
// as it was.
#include "menu/menu_loop.h"

#include "access/edit_access.h"
#include "common/bounded_text.h"
#include "console/screen_toolkit.h"
#include "deffile/data_mode.h"
#include "frame/menu_frame.h"
#include "menu/free_space_mode.h"
#include "menu/title_bar_clock.h"
#include "platform/console_services.h"
#include "platform/dos_clock.h"
#include "platform/program_end.h"
#include "state/program_state.h"
#include "tools/help_viewer.h"

namespace {

constexpr int no_result = -1;

// The count-down of one call of the loop.
struct CountDown {
    bool running = false;
    std::int32_t seconds_left = 0;
    int last_second = 0;
};

void write_count_down_field(const char* text) {
    move_cursor(77, 1);
    write_coloured(text);
}

void stop_count_down(CountDown& count_down) { count_down.running = false; }

// The seconds left, once fewer than 100.
void write_count_down_seconds(std::int32_t seconds_left) {
    if (seconds_left >= 100) return;
    char field[32];
    format_text(field, "\x1b[47m%2d\x1b[m", static_cast<int>(seconds_left));
    write_count_down_field(field);
}

void highlight(int slot) {
    draw_entry_mark(menu_state.current_slot, menu_state.current_column, 0);
    menu_state.current_slot = static_cast<std::int16_t>(slot);
    menu_state.current_column = static_cast<std::int16_t>(slot_column(slot));
    draw_entry_mark(menu_state.current_slot, menu_state.current_column, 1);
}

// A slot left over from a longer list becomes the last slot of this one.
void keep_slot_in_list(int slot_count) {
    if (slot_count > 0 && menu_state.current_slot >= slot_count)
        menu_state.current_slot = static_cast<std::int16_t>(slot_count - 1);
    menu_state.current_column = static_cast<std::int16_t>(slot_column(menu_state.current_slot));
}

int letter_slot(int key_code) {
    if (key_code >= 'A' && key_code <= 'Z') return key_code - 'A';
    if (key_code >= 'a' && key_code <= 'z') return key_code - 'a';
    return -1;
}

bool current_selectable(int slot_count) {
    return menu_state.current_slot < slot_count && systems.entries[menu_state.current_slot].selectable != 0;
}

bool slot_0_selectable(int slot_count) { return slot_count > 0 && systems.entries[0].selectable != 0; }

// The editor keys: edit_options or edit_configuration when access is granted, a rebuild when not.
int editor_key(int code) {
    if (systems.edit_template[0] == '\0') return no_result;
    if (code == menu_result::edit_configuration) systems.current_entry = menu_state.current_slot;
    return check_edit_access(code) == 0 ? code : menu_result::rebuild;
}

// The key table. Returns a MenuResult, or no_result to go on.
int act_on_key(int key_code, int slot_count, CountDown& count_down) {
    const int slot = menu_state.current_slot;
    switch (key_code) {
        case key::right:
        case '6':
            if (slot_count > 0) highlight(slot + 1 < slot_count ? slot + 1 : 0);
            stop_count_down(count_down);
            return no_result;
        case key::left:
        case '4':
            if (slot_count > 0) highlight(slot > 0 ? slot - 1 : slot_count - 1);
            stop_count_down(count_down);
            return no_result;
        case key::down:
        case '2':
            if (slot + 2 < slot_count) highlight(slot + 2);
            stop_count_down(count_down);
            return no_result;
        case key::up:
        case '8':
            if (slot >= 2 && slot_count > 0) highlight(slot - 2);
            stop_count_down(count_down);
            return no_result;
        case key::enter:
        case ' ': return current_selectable(slot_count) ? slot : no_result;
        case key::tab:
        case key::f1: cycle_free_space_mode(slot_count); return no_result;
        case '*':
        case key::f8: return menu_result::shell;
        case '@':
        case key::f9: return menu_result::schedule_tool;
        case '^':
        case key::f6: return editor_key(menu_result::edit_options);
        case '\\':
        case key::f7: return editor_key(menu_result::edit_configuration);
        case key::f5: return systems.function_command[0] != '\0' ? menu_result::function_command : no_result;
        case key::ins: screen_setup(); return menu_result::rebuild;
        case key::help:
            if (show_help() != 0) return no_result;
            screen_setup();
            return menu_result::rebuild;
        case key::escape:
        case key::f10: orderly_exit();
        case key::ctrl_z:  // back in the menu, the user decides: no choice by itself
            stop_count_down(count_down);
            suspend_program();
            return no_result;
        default: return no_result;
    }
}

// A letter of the list moves the highlight there and stops the count-down; a
// selectable slot is chosen at once.
int act_on_letter(int key_code, int slot_count, CountDown& count_down) {
    const int slot = letter_slot(key_code);
    if (slot < 0 || slot >= slot_count) return no_result;
    write_count_down_field("\x1b[47m--\x1b[m");
    stop_count_down(count_down);
    highlight(slot);
    return systems.entries[slot].selectable != 0 ? slot : no_result;
}

// Step 1 of a pass: the count-down field and the clock.
void update_count_down(CountDown& count_down) {
    if (!count_down.running) {
        write_count_down_field("\x1b[47m--\x1b[m");
        draw_clock(0);
        return;
    }
    const int second = dos_now().second;
    if (second == count_down.last_second) return;
    count_down.last_second = second;
    --count_down.seconds_left;
    draw_clock(0);
    write_count_down_seconds(count_down.seconds_left);
}

}  // namespace

std::int16_t run_menu(std::int16_t slot_count) {
    for (;;) {
        const std::int16_t result = menu_loop(slot_count);
        if (result != menu_result::schedule_tool || settings.free_space_mode == 2) return result;
    }
}

std::int16_t menu_loop(std::int16_t slot_count) {
    keep_slot_in_list(slot_count);

    // The count-down chooses slot 0: without a selectable slot 0 there is
    // nothing for it to choose, and it does not run, whatever T was.
    CountDown count_down;
    count_down.running = settings.auto_run_seconds != 0 && slot_0_selectable(slot_count);
    count_down.seconds_left = settings.auto_run_seconds != 0 ? settings.auto_run_seconds : 10;
    count_down.last_second = dos_now().second;

    if (slot_count > 0) draw_entry_mark(menu_state.current_slot, menu_state.current_column, 1);
    if (menu_state.last_key == -1) {
        write_count_down_field("\x1b[47m**\x1b[m");
        draw_clock(0);
    } else {
        stop_count_down(count_down);
        draw_clock(1);
    }

    for (;;) {
        update_count_down(count_down);
        if (count_down.running && count_down.seconds_left <= 0) return 0;
        if (key_pending() == 0) continue;

        const int key_code = get_key();
        menu_state.last_key = static_cast<std::int16_t>(key_code);
        key_click(key_code);

        if (key_code >= '0' && key_code <= '9' && shift_pressed()) {
            if (switch_data_mode(key_code - '0') != 0) continue;
            screen_setup();
            return menu_result::rebuild;
        }
        int result = act_on_key(key_code, slot_count, count_down);
        if (result == no_result) result = act_on_letter(key_code, slot_count, count_down);
        if (result != no_result) return static_cast<std::int16_t>(result);
    }
}
