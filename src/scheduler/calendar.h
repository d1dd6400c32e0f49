// The calendar of the month and the week view in the free space.
#pragma once

#include <cstdint>

#include "state/calendar_state.h"

void show_scheduler(const char* data_dir);
std::int16_t draw_calendar(int year, int month, int today, int column, int row);
std::int16_t draw_week_view(int column, int row, const char* data_dir);
