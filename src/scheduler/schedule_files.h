// HOLIDAY.DAT and the monthly schedule files VEMSyyyy.m.
#pragma once

#include <cstddef>
#include <cstdint>

#include "state/calendar_state.h"

// Names, reads and creates the schedule files; read_holidays appends at holiday_table.count, which
// the caller zeroes first, and write_schedule_file takes its holidays from that table.
std::int16_t read_holidays(const char* data_dir);
std::int16_t read_day_marks(const char* data_dir, int year, int month);
void schedule_file_name(char* name, std::size_t size, const char* data_dir, int year, int month);
std::int16_t first_weekday_of_month();
std::int16_t write_schedule_file(const char* path);
