// The month's calendar in the free space: placement of the days, colours of
// the cells and marks, today's cell, and the state it leaves.
#include <gtest/gtest.h>

#include "common/colours.h"
#include "platform/console_services.h"
#include "scheduler/calendar.h"
#include "scheduler/schedule_files.h"
#include "scheduler_fixture.h"

namespace {

// Column and row of day d's cell on a 25-row screen.
int cell_column(int first_weekday, int d) { return 3 + 3 * ((first_weekday + d - 1) % 7); }
int cell_row(int first_weekday, int d) { return 18 + (first_weekday + d - 1) / 7; }

struct Month {
    DosDateTime today;
    int first_weekday;
    int days;
    int last_row;  // the row of the last week
};

}  // namespace

TEST(Calendar, PlacesEveryDayUnderItsWeekday) {
    const Month months[] = {
        {on(1992, 12, 25), 2, 31, 22}, {on(1992, 11, 27), 0, 30, 22},  // starts on a Sunday: no leading blanks
        {on(1992, 2, 10), 6, 29, 22},                                  // leap February
        {on(1987, 2, 10), 0, 28, 21},                                  // 28 days from a Sunday: four weeks
        {on(1992, 8, 31), 6, 31, 23},                                  // six weeks
    };
    for (const Month& mo : months) {
        InProcessMachine m(25, mo.today);
        scheduler_settings();
        read_day_marks("", mo.today.year, mo.today.month);
        EXPECT_EQ(draw_calendar(mo.today.year, mo.today.month, mo.today.day, 3, 17), mo.days);
        const ScreenShot shot = m.screen();
        const std::string where =
            std::to_string(mo.today.year) + "-" + std::to_string(mo.today.month) + "\n" + shot.dump();

        EXPECT_EQ(shot.text(3, 17, 20), "日 月 火 水 木 金 土") << where;
        EXPECT_EQ(shot.attribute_at(3, 17), colour_attribute(31)) << where;
        EXPECT_EQ(shot.attribute_at(21, 17), colour_attribute(36)) << where;
        EXPECT_EQ(trimmed(shot.text(3, 18, 3 * mo.first_weekday)), "") << where;
        for (int d = 1; d <= mo.days; ++d) {
            char cell[12];
            std::snprintf(cell, sizeof cell, "%2d", d);
            EXPECT_EQ(shot.text(cell_column(mo.first_weekday, d), cell_row(mo.first_weekday, d), 2), cell) << d << "\n"
                                                                                                           << where;
        }
        EXPECT_EQ(cell_row(mo.first_weekday, mo.days), mo.last_row) << where;
        EXPECT_EQ(trimmed(shot.text(1, mo.last_row + 1, 26)), "") << where;

        EXPECT_EQ(calendar_state.year, mo.today.year);
        EXPECT_EQ(calendar_state.month, mo.today.month);
        EXPECT_EQ(calendar_state.first_day, mo.today.day);
        EXPECT_EQ(calendar_state.days_in_month, mo.days);
        for (int d = 1; d <= mo.days + 10; ++d)
            EXPECT_EQ(calendar_state.weekday_of[d], (mo.first_weekday + d - 1) % 7) << d << " " << where;
    }
}

TEST(Calendar, ColoursCellsFromTheFileAndMarksInTheSchedulerColour) {
    InProcessMachine m(25, on(1992, 12, 25));
    scheduler_settings();
    settings.scheduler_colour = 2;
    std::string lines;
    for (int d = 1; d <= 31; ++d) {
        char line[16];
        const char colour = d == 6 ? '1' : d == 5 ? '6' : d == 24 ? '4' : d == 26 ? ' ' : '7';
        std::snprintf(line, sizeof line, "%02d%c%c\n", d, colour, d == 24 ? '*' : ' ');
        lines += line;
    }
    m.write_file("A:\\VEMS1992.12", crlf(lines));
    read_day_marks("", 1992, 12);
    draw_calendar(1992, 12, 25, 3, 17);
    const ScreenShot shot = m.screen();

    EXPECT_EQ(shot.attribute_at(cell_column(2, 6), cell_row(2, 6)), colour_attribute(31)) << shot.dump();
    EXPECT_EQ(shot.attribute_at(cell_column(2, 5), cell_row(2, 5)), colour_attribute(36));
    EXPECT_EQ(shot.attribute_at(cell_column(2, 7), cell_row(2, 7)), colour_attribute(37));
    // The 24th: red day number, then its mark in colour 2.
    EXPECT_EQ(shot.text(cell_column(2, 24), cell_row(2, 24), 3), "24*");
    EXPECT_EQ(shot.attribute_at(cell_column(2, 24), cell_row(2, 24)), colour_attribute(34));
    EXPECT_EQ(shot.attribute_at(cell_column(2, 24) + 2, cell_row(2, 24)), colour_attribute(32));
    // Today: the file's colour 7 as a background.
    EXPECT_EQ(day_marks.colour_code[25], 47);
    EXPECT_EQ(shot.attribute_at(cell_column(2, 25), cell_row(2, 25)), colour_attribute(47));
    EXPECT_EQ(shot.attribute_at(cell_column(2, 25) + 2, cell_row(2, 25)), colour_attribute(32));
    // A blank colour column gives code 14.
    EXPECT_EQ(day_marks.colour_code[26], 14);
}

TEST(ShowScheduler, MissingFileGivesTodayCodeSeventeenAndKeepsTheCursor) {
    InProcessMachine m(25, on(1992, 12, 25));
    scheduler_settings();
    move_cursor(40, 5);
    show_scheduler("");
    EXPECT_EQ(day_marks.colour_code[25], 17);
    EXPECT_EQ(day_marks.colour_code[24], 7);
    EXPECT_EQ(day_marks.mark[24], 0);
    const ScreenShot shot = m.screen();
    EXPECT_EQ(shot.cursor_column, 40);
    EXPECT_EQ(shot.cursor_row, 5);
    EXPECT_EQ(shot.text(3, 17, 2), "日") << shot.dump();
    EXPECT_EQ(shot.text(cell_column(2, 25), cell_row(2, 25), 2), "25");

    // The week view created the file: the next drawing shows its colours.
    show_scheduler("");
    EXPECT_EQ(day_marks.colour_code[25], 47);
    EXPECT_EQ(day_marks.colour_code[27], 31);
}
