// The holiday and schedule-file readers with the calendar and the week view:
// show_scheduler at a date taken from the input, on HOLIDAY.DAT and the
// schedule files of this and the following month made of the input.
//
// Input: 4 bytes (year, month, day, flags), then parts split at 0xFF:
// HOLIDAY.DAT, this month's file, the following month's file. Flags: bit 0
// and 1 leave out this or the following month's file (the week view creates
// them), bits 2-3 choose the data directory (the current one, a
// subdirectory, a missing one, or a write-protected drive), bits 4-7 the
// scheduler colour.
//
// Afterwards the cursor and the system date are as before, and a missing
// file of a month that the week view reached was created with one line per
// day, unless nothing can be created there (or the month lies after 2099,
// where MS-DOS cannot set its date).
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "common/bounded_text.h"
#include "platform/console_services.h"
#include "platform/dos_clock.h"
#include "platform/dos_files.h"
#include "platform/machine.h"
#include "scheduler/calendar.h"
#include "scheduler/schedule_files.h"
#include "state/program_state.h"
#include "support/fuzz_machine.h"

namespace {

int month_length(int year, int month) {
    static const int lengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : lengths[month - 1];
}

// Lines of a file as the program reads it, 0 when it is missing.
int line_count(const std::string& bytes) {
    int lines = 0;
    for (std::size_t i = 0; i + 1 < bytes.size(); ++i)
        if (bytes[i] == '\r' && bytes[i + 1] == '\n') ++lines;
    return lines;
}

std::string name_of(const char* data_dir, int year, int month) {
    char name[160];
    schedule_file_name(name, sizeof name, data_dir, year, month);
    return name;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 4 || size > 8192) return 0;
    const int year = 1980 + data[0] % 120;
    const int month = 1 + data[1] % 12;
    const int day = 1 + data[2] % month_length(year, month);
    const int flags = data[3];
    const std::vector<std::string> parts = split_input(data + 4, size - 4, 3);

    FuzzMachine fuzz(DosDateTime{year, month, day, 0, 12, 30, 0, 0});
    const char* dirs[4] = {"", "A:\\SCHED\\", "A:\\NONE\\", "B:\\"};
    const int which = (flags >> 2) & 3;
    const std::string dir_host = which == 1 ? "A:\\SCHED\\" : which == 3 ? "B:\\" : "A:\\";
    copy_text(settings.data_dir, dirs[which]);
    settings.scheduler_colour = static_cast<std::int16_t>(flags >> 4);
    if (which != 2) {
        fuzz.box.write_file(dir_host + "HOLIDAY.DAT", parts[0]);
        if (!(flags & 1)) fuzz.box.write_file(name_of(dir_host.c_str(), year, month), parts[1]);
        const int next_year = month == 12 ? year + 1 : year, next_month = month == 12 ? 1 : month + 1;
        if (!(flags & 2)) fuzz.box.write_file(name_of(dir_host.c_str(), next_year, next_month), parts[2]);
    }
    if (which == 3) machine.drives.read_only[1] = true;

    move_cursor(11, 7);
    if (ends_program([&] { show_scheduler(settings.data_dir); })) finding("the scheduler ended the program");
    if (cursor_column() != 11 || cursor_row() != 7) finding("the scheduler moved the cursor");
    const DosDateTime now = dos_now();
    if (now.year != year || now.month != month || now.day != day) finding("the system date was not put back");

    // A missing file of a month the week view reached now has one line per day.
    if (which <= 1) {
        const int days = month_length(year, month);
        const std::string here = fuzz.box.read_file(name_of(dir_host.c_str(), year, month));
        if ((flags & 1) && line_count(here) != days) finding("this month's new file has the wrong number of lines");
        const int next_year = month == 12 ? year + 1 : year, next_month = month == 12 ? 1 : month + 1;
        const std::string next = fuzz.box.read_file(name_of(dir_host.c_str(), next_year, next_month));
        const bool reached = days - day + 1 < 7;
        // MS-DOS cannot set a date after 2099, so January 2100 gets no file.
        if ((flags & 2) && reached && next_year <= 2099 && line_count(next) != month_length(next_year, next_month))
            finding("the following month's new file has the wrong number of lines");
        if ((flags & 2) && !reached && !next.empty()) finding("a following month's file made without need");
    }
    return 0;
}
