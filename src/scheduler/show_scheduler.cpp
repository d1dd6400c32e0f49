// The scheduler in the free space: the calendar on the left, the next seven
// days on the right, both for today's system date.
#include "common/bounded_text.h"
#include "platform/console_services.h"
#include "platform/dos_clock.h"
#include "scheduler/calendar.h"
#include "scheduler/schedule_files.h"
#include "state/program_state.h"

void show_scheduler(const char* data_dir) {
    const int saved_column = cursor_column();
    const int saved_row = cursor_row();

    holiday_table.count = 0;
    read_holidays(data_dir);
    const DosDateTime today = dos_now();
    read_day_marks(data_dir, today.year, today.month);
    const int row = settings.row_count - 8;
    draw_calendar(today.year, today.month, today.day, 3, row);
    draw_week_view(27, row, data_dir);

    move_cursor(saved_column, saved_row);
}
