// HOLIDAY.DAT and the monthly schedule files: naming, reading the holiday
// table and the calendar's colours and marks, and creating a month's file
// from the weekdays and the holidays.
#include "scheduler/schedule_files.h"

#include <cstring>

#include "common/bounded_text.h"
#include "common/calendar.h"
#include "common/text.h"
#include "platform/dos_clock.h"
#include "platform/dos_files.h"
#include "scheduler/schedule_text.h"

void schedule_file_name(char* name, std::size_t size, const char* data_dir, int year, int month) {
    format_text(name, size, "%sVEMS%d.%d", data_dir, year, month);
}

std::int16_t read_holidays(const char* data_dir) {
    char path[160];
    format_text(path, "%sHOLIDAY.DAT", data_dir);
    DosFile* file = dos_open_read(path);
    if (file == nullptr) {
        holiday_table.count = 0;
        return 1;
    }
    char line[128];
    while (holiday_table.count < 50 && dos_read_line(file, line)) {
        cut_at_line_end(line);
        HolidayRecord& record = holiday_table.records[holiday_table.count];
        record.month = static_cast<std::int16_t>(leading_number(line, 0, 2));
        record.day = static_cast<std::int16_t>(leading_number(line, 2, 2));
        // A line without a fifth column gives the end of the text here, which
        // is no digit: such a record leaves the day its weekday colour.
        const std::size_t length = strnlen(line, sizeof line);
        record.colour_digit = static_cast<std::int16_t>(length > 4 ? static_cast<unsigned char>(line[4]) - '0' : -1);
        copy_whole_characters(record.name, sizeof record.name, length > 5 ? line + 5 : "");
        ++holiday_table.count;
    }
    dos_close(file);  // read only: a failed close loses nothing
    return holiday_table.count;
}

std::int16_t read_day_marks(const char* data_dir, int year, int month) {
    for (int day = 0; day < 32; ++day) {
        day_marks.colour_code[day] = 7;
        day_marks.mark[day] = 0;
    }
    char path[160];
    schedule_file_name(path, sizeof path, data_dir, year, month);
    DosFile* file = dos_open_read(path);
    if (file == nullptr) return 0;
    char line[128];
    // Line n belongs to day n; lines after the 31st have no day to go to.
    for (int day = 1; day <= 31 && dos_read_line(file, line); ++day) {
        // A line that ends before its colour or mark column keeps the default
        // for that column rather than showing its line end.
        if (column_present(line, 3))
            day_marks.colour_code[day] = static_cast<std::int16_t>(static_cast<unsigned char>(line[2]) - 18);
        if (column_present(line, 4)) day_marks.mark[day] = static_cast<unsigned char>(line[3]);
    }
    dos_close(file);  // read only: a failed close loses nothing
    return 0;
}

std::int16_t first_weekday_of_month() {
    const DosDateTime now = dos_now();
    int weekday = now.weekday;
    for (int day = 1; day < now.day; ++day) weekday = weekday == 0 ? 6 : weekday - 1;
    return static_cast<std::int16_t>(weekday);
}

std::int16_t write_schedule_file(const char* path) {
    const DosDateTime now = dos_now();
    const int days = days_in_month(now.year, now.month);

    char colour[32];
    int weekday = first_weekday_of_month();
    for (int day = 1; day <= days; ++day) {
        colour[day] = weekday == 0 ? '1' : weekday == 6 ? '6' : '7';
        weekday = (weekday + 1) % 7;
    }
    const char* name[32] = {};
    for (int i = 0; i < holiday_table.count; ++i) {
        const HolidayRecord& record = holiday_table.records[i];
        if (record.month != now.month || record.day < 1 || record.day > days) continue;
        // Only a digit is a colour; any other fifth column keeps the weekday's.
        if (record.colour_digit >= 0 && record.colour_digit <= 9)
            colour[record.day] = static_cast<char>('0' + record.colour_digit);
        if (name[record.day] == nullptr) name[record.day] = record.name;
    }

    // The names come from the HOLIDAY.DAT of the same data directory, the
    // plain prefix before the name VEMS...: no more readable than that.
    int data_dir = 0;
    for (const char* found = path; (found = std::strstr(found, "VEMS")) != nullptr; ++found)
        data_dir = static_cast<int>(found - path);
    char holidays[160];
    format_text(holidays, "%.*sHOLIDAY.DAT", data_dir, path);
    DosFile* file = dos_create(path, holidays);
    if (file == nullptr) return 1;
    bool written = true;
    for (int day = 1; day <= days && written; ++day) {
        char line[80];
        format_text(line, "%02d%c %s\n", day, colour[day], name[day] ? name[day] : "");
        written = dos_write_text(file, line);
    }
    if (!dos_close(file)) written = false;
    // A file cut short (a full disk) would stand as the month's file for
    // good, since only a missing file is made again.
    if (!written) static_cast<void>(dos_delete(path));
    return written ? 0 : 1;
}
