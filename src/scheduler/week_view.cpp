// The week view: seven rows from the first day on, with each day's colour
// and text from the month's schedule file, running into the following
// month's file when the month ends first. Missing files are created.
#include "common/bounded_text.h"
#include "common/calendar.h"
#include "common/text.h"
#include "console/screen_toolkit.h"
#include "platform/console_services.h"
#include "platform/dos_clock.h"
#include "platform/dos_files.h"
#include "scheduler/calendar.h"
#include "scheduler/schedule_files.h"
#include "scheduler/schedule_text.h"
#include "state/program_state.h"

namespace {

struct WeekSlot {
    std::int16_t colour_digit;
    char text[50];
};

// Opens a schedule file, creating it once when it is missing; nullptr when
// it can be neither opened nor created.
DosFile* open_or_create(const char* path) {
    DosFile* file = dos_open_read(path);
    if (file != nullptr) return file;
    write_schedule_file(path);
    return dos_open_read(path);
}

// Creates the following month's file with the system date on the first of
// that month, so that its days and its directory entry bear that month.
void create_following_month(const char* path) {
    const DosDateTime today = dos_now();
    const int year = today.month == 12 ? today.year + 1 : today.year;
    const int month = today.month == 12 ? 1 : today.month + 1;
    // Put back as it was, not by setting today's date again: the host's
    // date may lie before 1980, which cannot be set, and midnight may pass.
    const DosDateSetting saved = dos_date_setting();
    if (!dos_set_date(year, month, 1)) return;
    write_schedule_file(path);
    dos_restore_date(saved);
}

void fill_slot(WeekSlot& slot, const char* line) {
    if (column_present(line, 3) && line[2] != ' ') slot.colour_digit = static_cast<std::int16_t>(line[2] - '0');
    copy_whole_characters(slot.text, sizeof slot.text, column_present(line, 5) ? line + 4 : "");
}

// Reads lines into slots first .. last - 1 and closes the file; the current
// month's file starts at the first line whose day is from_day or more.
void read_slots(DosFile* file, WeekSlot* slots, int first, int last, int from_day) {
    char line[128];
    int slot = first;
    bool started = from_day <= 0;
    while (slot < last && dos_read_line(file, line)) {
        cut_at_line_end(line);
        if (!started && leading_number(line, 0, 2) < from_day) continue;
        started = true;
        fill_slot(slots[slot++], line);
    }
    dos_close(file);  // read only: a failed close loses nothing
}

// Writes one row; the text is cut where the screen row ends.
void write_row(int column, int row, const WeekSlot& slot, int day, int weekday) {
    const int room = screen_columns - (column + 7) + 1;
    char text[50];
    std::size_t size = sizeof text;
    if (room < 1)
        size = 1;
    else if (static_cast<std::size_t>(room) < size)
        size = static_cast<std::size_t>(room) + 1;
    copy_whole_characters(text, size, slot.text);
    move_cursor(column, row);
    format_text(run_state.text_buffer, "\x1b[3%dm%2d(%s)\x1b[m %s", slot.colour_digit, day, weekday_names[weekday],
                text);
    write_coloured(run_state.text_buffer);
}

}  // namespace

std::int16_t draw_week_view(int column, int row, const char* data_dir) {
    WeekSlot slots[8];
    for (WeekSlot& slot : slots) {
        slot.colour_digit = 7;
        slot.text[0] = '\0';
    }
    const CalendarState& state = calendar_state;
    // Rows of the current month. The file's lines fill the rows in order from
    // the line of the first day shown: a day missing inside the file moves
    // the later texts up a row, and lines past the last row are not read.
    int month_rows = state.days_in_month - state.first_day + 1;
    if (month_rows > 7) month_rows = 7;
    if (month_rows < 0) month_rows = 0;

    char path[160];
    schedule_file_name(path, sizeof path, data_dir, state.year, state.month);
    if (DosFile* file = open_or_create(path)) read_slots(file, slots, 0, month_rows, state.first_day);

    const int next_year = state.month == 12 ? state.year + 1 : state.year;
    const int next_month = state.month == 12 ? 1 : state.month + 1;
    if (month_rows < 7) {
        schedule_file_name(path, sizeof path, data_dir, next_year, next_month);
        DosFile* file = dos_open_read(path);
        if (file == nullptr) {
            create_following_month(path);
            file = dos_open_read(path);
        }
        if (file != nullptr) read_slots(file, slots, month_rows + 1, 7, 0);
    }

    int i = 0;
    for (int day = state.first_day; day <= state.days_in_month && i < 7; ++day, ++i)
        write_row(column, row + i, slots[i], day, state.weekday_of[day]);
    if (i < 7) {
        move_cursor(column, row + i);
        format_text(run_state.text_buffer, "-%2d月-", next_month);
        write_coloured(run_state.text_buffer);
        ++i;
        for (int day = 1; i < 7; ++day, ++i)
            write_row(column, row + i, slots[i], day, state.weekday_of[state.days_in_month + day]);
    }
    return 0;
}
