// The month's calendar in the free space: a heading of day names and one
// three-column cell per day, coloured from the schedule file's day marks.
#include "scheduler/calendar.h"

#include "common/bounded_text.h"
#include "common/calendar.h"
#include "console/screen_toolkit.h"
#include "platform/console_services.h"
#include "scheduler/schedule_files.h"
#include "scheduler/schedule_text.h"
#include "state/program_state.h"

// Draws the month as rows of day cells and leaves its year, month, first day, length and weekdays
// in calendar_state, which draw_week_view and launch_schedule_tool read afterwards. read_day_marks
// has to fill day_marks beforehand. The first weekday comes from the system date, so year and
// month must be the current ones.
std::int16_t draw_calendar(int year, int month, int today, int column, int row) {
    const int days = days_in_month(year, month);
    const int first_weekday = first_weekday_of_month();

    move_cursor(column, row);
    write_coloured("\x1b[31m日\x1b[m 月 火 水 木 金 \x1b[36m土\x1b[m");
    int week_row = row + 1;
    move_cursor(column, week_row);
    for (int i = 0; i < first_weekday; ++i) write_coloured("   ");

    int weekday = first_weekday;
    // Ten days past the month's end give draw_week_view the weekdays of the next month; 31 + 10 =
    // 41 is the last index of weekday_of.
    for (int day = 1; day <= days + 10; ++day) {
        calendar_state.weekday_of[day] = static_cast<std::int16_t>(weekday);
        weekday = (weekday + 1) % 7;
    }

    // Turns a foreground code such as 31 into background 41. The change stays in day_marks, so
    // drawing again without read_day_marks would add another 10.
    if (today >= 1 && today <= 31) day_marks.colour_code[today] += 10;  // background colour
    for (int day = 1; day <= days; ++day) {
        const int mark = day_marks.mark[day] == 0 ? ' ' : day_marks.mark[day];
        format_text(run_state.text_buffer, "\x1b[%dm%2d\x1b[3%dm%c\x1b[m", day_marks.colour_code[day], day,
                    settings.scheduler_colour, mark);
        write_coloured(run_state.text_buffer);
        if (calendar_state.weekday_of[day] == 6) move_cursor(column, ++week_row);
    }

    calendar_state.year = static_cast<std::int16_t>(year);
    calendar_state.month = static_cast<std::int16_t>(month);
    calendar_state.first_day = static_cast<std::int16_t>(today);
    calendar_state.days_in_month = static_cast<std::int16_t>(days);
    return static_cast<std::int16_t>(days);
}
