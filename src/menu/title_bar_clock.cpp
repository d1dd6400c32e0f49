// The title bar of row 1 and the clock in it (columns 47 to 72), with the
// schedule refresh at the first midnight of the run in free-space mode 2.
#include "menu/title_bar_clock.h"
#include "common/bounded_text.h"
#include "common/calendar.h"
#include "common/version.h"
#include "console/screen_toolkit.h"
#include "frame/menu_frame.h"
#include "platform/console_services.h"
#include "platform/dos_clock.h"
#include "scheduler/calendar.h"
#include "state/program_state.h"

// Draws the bar first and the clock second, because the bar's blanks cover the clock's columns;
// both steps build their text in run_state.text_buffer.
void draw_title_bar() {
    move_cursor(1, 1);
    // The bar fills 80 columns: 2 blanks, 2 for the full-width letter, 4 letters, 1 blank, 7 for
    // the version and 64 blanks.
    format_text(run_state.text_buffer, "\x1b[47m  ＶEMRO %-7s%64s\x1b[m", program_version, "");
    write_coloured(run_state.text_buffer);
    draw_clock(0);
}

void draw_clock(int only_on_change) {
    const DosDateTime now = dos_now();
    if (only_on_change == 1 && now.minute == clock_state.last_minute) return;

    clock_state.last_minute = now.minute;
    move_cursor(47, 1);
    const int weekday = now.weekday >= 0 && now.weekday < 7 ? now.weekday : 0;
    // Noon counts as hour 0 of the afternoon: 12:05 shows 午後 0時 5分, and 0:05 shows 午前 0時 5分.
    format_text(run_state.text_buffer, "\x1b[47m%2d月%2d日(%s)  %s%2d時%2d分\x1b[m", now.month, now.day,
                weekday_names[weekday], now.hour < 12 ? "午前" : "午後", now.hour >= 12 ? now.hour - 12 : now.hour,
                now.minute);
    write_coloured(run_state.text_buffer);

    // The menu loop may call this repeatedly during minute 0:00; the flag keeps the calendar from
    // being redrawn each time.
    if (now.hour == 0 && now.minute == 0 && !clock_state.midnight_refreshed && settings.free_space_mode == 2) {
        clear_free_space();
        show_scheduler(settings.data_dir);
        clock_state.midnight_refreshed = true;
    }
}
