// The mode key of the menu: the free space goes from nothing (0) to the
// highlighted configuration's description (1), to the calendar (2), and back.
// f9's label offers the schedule tool only while the calendar is shown.
#include "menu/free_space_mode.h"

#include "common/bounded_text.h"
#include "frame/menu_frame.h"
#include "menu/menu_loop.h"
#include "scheduler/calendar.h"
#include "state/program_state.h"

namespace {

constexpr int f9 = 8;

void set_f9_label(const char* label) {
    copy_text(systems.key_labels[f9], label);
    draw_function_key_bar();
}

}  // namespace

void cycle_free_space_mode(int slot_count) {
    clear_free_space();
    switch (settings.free_space_mode) {
        case 0:
            settings.free_space_mode = 1;
            draw_separator(1);
            if (menu_state.current_slot < slot_count)
                draw_entry_mark(menu_state.current_slot, menu_state.current_column, 1);
            break;
        case 1:
            set_f9_label(" KALN ");
            settings.free_space_mode = 2;
            draw_separator(2);
            show_scheduler(settings.data_dir);
            break;
        default:  // 2, and any value the options let through
            set_f9_label("      ");
            settings.free_space_mode = 0;
            draw_separator(0);
            break;
    }
}
