// Placeholder: the scheduler is built by its own work; this file goes when it
// lands.
#include "scheduler/calendar.h"
#include "scheduler/schedule_files.h"
#include "scheduler/schedule_tool.h"

HolidayTable holiday_table;
DayMarks day_marks;
CalendarState calendar_state;

std::int16_t read_holidays(const char*) { return 1; }
std::int16_t read_day_marks(const char*, int, int) { return 0; }
void schedule_file_name(char* name, std::size_t size, const char*, int, int) { if (size) name[0] = '\0'; }
std::int16_t first_weekday_of_month() { return 0; }
std::int16_t write_schedule_file(const char*) { return 1; }
void show_scheduler(const char*) {}
std::int16_t draw_calendar(int, int, int, int, int) { return 31; }
std::int16_t draw_week_view(int, int, const char*) { return 0; }
void launch_schedule_tool() {}
