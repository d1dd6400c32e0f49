// HOLIDAY.DAT and the monthly schedule files VEMSyyyy.m.
#pragma once

#include <cstddef>
#include <cstdint>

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

extern HolidayTable holiday_table;
extern DayMarks day_marks;

std::int16_t read_holidays(const char* data_dir);
std::int16_t read_day_marks(const char* data_dir, int year, int month);
void schedule_file_name(char* name, std::size_t size, const char* data_dir, int year, int month);
std::int16_t first_weekday_of_month();
std::int16_t write_schedule_file(const char* path);
