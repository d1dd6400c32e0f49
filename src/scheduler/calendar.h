// The calendar of the month and the week view in the free space.
#pragma once

#include <cstdint>

struct CalendarState {
    std::int16_t year;
    std::int16_t month;
    std::int16_t first_day;
    std::int16_t days_in_month;
    std::int16_t weekday_of[32 + 10];  // [day] for days 1 to days_in_month, then [days_in_month + k] for the next month's day k (1-10)
};

extern CalendarState calendar_state;

void show_scheduler(const char* data_dir);
std::int16_t draw_calendar(int year, int month, int today, int column, int row);
std::int16_t draw_week_view(int column, int row, const char* data_dir);
