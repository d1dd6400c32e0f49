// The month the calendar shows, the holidays of HOLIDAY.DAT and the marks of
// the month's schedule file.
#pragma once

#include <cstdint>

struct CalendarState {
    std::int16_t year;
    std::int16_t month;
    std::int16_t first_day;
    std::int16_t days_in_month;
    std::int16_t weekday_of[32 + 10];  // [day] for days 1 to days_in_month, then [days_in_month + k] for the next
                                       // month's day k (1-10)
};

extern CalendarState& calendar_state;

struct HolidayRecord {
    std::int16_t month;
    std::int16_t day;
    char name[50];
    std::int16_t colour_digit;
};

struct HolidayTable {
    HolidayRecord records[50];
    std::int16_t count;
};

struct DayMarks {
    std::int16_t colour_code[32];
    std::int16_t mark[32];
};

extern HolidayTable& holiday_table;
extern DayMarks& day_marks;
