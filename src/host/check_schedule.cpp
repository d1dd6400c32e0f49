// The scheduler's files, read when the free space shows the calendar (S=2):
// HOLIDAY.DAT lines that are not read, match no day or lose part of their
// name; schedule-file lines of this month and the next that the calendar and
// the week view read differently, or not at all.
#include <string>

#include "common/calendar.h"
#include "host/check.h"
#include "host/check_pieces.h"
#include "platform/dos_clock.h"
#include "scheduler/schedule_files.h"
#include "scheduler/schedule_text.h"
#include "state/program_state.h"

namespace {

// Counted in pieces, not in editor lines.
constexpr int holiday_limit = 50;
constexpr std::size_t holiday_name_limit = 49;

// Bytes of a Japanese character fall outside this range whether char is signed or not.
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Takes each piece as one holiday: month, day, colour digit, then the name. A file that does not
// open gives no findings, since next returns false at once.
void check_holidays(CheckReport& report) {
    const std::string path = std::string(settings.data_dir) + "HOLIDAY.DAT";
    PieceReader reader(path);
    char piece[line_piece_size];
    while (reader.next(piece, sizeof piece)) {
        auto warn = [&](const std::string& message) { report.warn(path, reader.line, message); };
        if (reader.pieces > holiday_limit) {
            warn("only the first 50 lines are holidays: this line and those after it are not read");
            return;
        }
        if (reader.cut) warn("the line is longer than 127 characters: the rest is read as a holiday of its own");
        const std::string line = without_line_end(piece);
        // The continue also protects the code below: line[4] needs five characters, and size() - 5
        // is unsigned and would wrap to a huge number on a shorter line.
        if (line.size() < 5) {
            warn("a holiday line needs month, day and a colour digit (MMDDc): this one has " +
                 std::to_string(line.size()) + " characters");
            continue;
        }
        // "11033Bunka" gives month 11 from the first two columns, day 3 from the next two, colour
        // digit 3 and a name of 5 bytes.
        const int month = leading_number(line.c_str(), 0, 2), day = leading_number(line.c_str(), 2, 2);
        if (month < 1 || month > 12 || day < 1 || day > 31)
            warn("month " + std::to_string(month) + ", day " + std::to_string(day) + " matches no day of the year");
        if (!is_digit(line[4])) warn("column 5 is the colour digit 0 to 9; \"" + line.substr(4, 1) + "\" is none");
        if (line.size() - 5 > holiday_name_limit)
            warn("the holiday's name is " + std::to_string(line.size() - 5) + " bytes; only 49 are kept");
    }
}

// The calendar finds a day by the position of its line, the week view by the number written in it.
// Both are worked out here and compared, so a missing or doubled line shows up at every line it
// displaces.
void check_schedule_file(CheckReport& report, int year, int month) {
    char name[160];
    schedule_file_name(name, sizeof name, settings.data_dir, year, month);
    const std::string path = name;
    PieceReader reader(path);
    const int days = days_in_month(year, month);
    char piece[line_piece_size];
    while (reader.next(piece, sizeof piece)) {
        auto warn = [&](const std::string& message) { report.warn(path, reader.line, message); };
        const long n = reader.pieces;  // the day the calendar gives this line
        if (n > days) {
            warn("the month has " + std::to_string(days) + " days: this line and those after it belong to no day");
            return;
        }
        if (reader.cut)
            warn(
                "the line is longer than 127 characters: the rest is read as the next day's line, and every later "
                "day moves by one");
        const std::string line = without_line_end(piece);
        const int day = leading_number(line.c_str(), 0, 2);
        if (day != n)
            warn("line " + std::to_string(n) + " is day " + std::to_string(n) + " for the calendar but says day " +
                 std::to_string(day) + " for the week view");
        // Leaves before line[2] is read, which a shorter line might not have.
        if (line.size() < 4) {
            warn("the line ends before column 4: it has no mark column (DDcm text)");
            continue;
        }
        if (!is_digit(line[2]) && line[2] != ' ')
            warn("column 3 is the colour digit 0 to 9 or a blank; \"" + line.substr(2, 1) + "\" is none");
    }
}

}  // namespace

// Does nothing unless the free space is in mode 2.
void check_scheduler_files(CheckReport& report) {
    if (settings.free_space_mode != 2) return;
    check_holidays(report);
    // Read once, so that both months are worked out from the same date.
    const DosDateTime today = dos_now();
    check_schedule_file(report, today.year, today.month);
    // In December 12 % 12 + 1 gives month 1 of the next year; in May 5 % 12 + 1 gives 6 and the
    // year stays.
    check_schedule_file(report, today.month == 12 ? today.year + 1 : today.year, today.month % 12 + 1);
}
