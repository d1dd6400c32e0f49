// Holiday table, day marks and new schedule files, called directly on a
// machine with a virtual clock; new files are compared byte for byte.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "platform/dos_clock.h"
#include "platform/dos_files.h"
#include "scheduler/schedule_files.h"
#include "state/program_state.h"
#include "support/test_machine.h"

namespace {

DosDateTime at(int year, int month, int day) { return DosDateTime{year, month, day, 0, 10, 0, 0, 0}; }

// Fills the holiday table from a HOLIDAY.DAT of the given lines.
void load_holidays(InProcessMachine& m, const std::string& lines) {
    m.write_file("A:\\HOLIDAY.DAT", crlf(lines));
    holiday_table.count = 0;
    read_holidays("");
}

std::string new_file_for(const DosDateTime& today, const std::string& holidays) {
    InProcessMachine m(25, today);
    load_holidays(m, holidays);
    EXPECT_EQ(write_schedule_file("A:\\VEMS.NEW"), 0);
    return m.read_file("A:\\VEMS.NEW");
}

int line_count(const std::string& text) {
    int n = 0;
    for (char c : text) n += c == '\n';
    return n;
}

// Line d of a file (1-based), CR LF included.
std::string line_of(const std::string& text, int d) {
    std::size_t at = 0;
    for (int i = 1; i < d; ++i) at = text.find('\n', at) + 1;
    return text.substr(at, text.find('\n', at) + 1 - at);
}

}  // namespace

TEST(ScheduleFileName, AppendsYearDotMonthToTheDataDirectory) {
    char name[128];
    schedule_file_name(name, sizeof name, "", 1992, 5);
    EXPECT_STREQ(name, "VEMS1992.5");
    schedule_file_name(name, sizeof name, "A:\\DATA\\", 1992, 12);
    EXPECT_STREQ(name, "A:\\DATA\\VEMS1992.12");
    schedule_file_name(name, sizeof name, "B:", 1993, 1);
    EXPECT_STREQ(name, "B:VEMS1993.1");
}

TEST(ReadHolidays, ReadsFieldsAsLeadingNumbersAndStopsAtFiftyRecords) {
    InProcessMachine m;
    std::string lines = "01011元日\n 5 37x\n1231\n12\n0505A子供の日\n";
    for (int i = 6; i <= 60; ++i) lines += "06157line\n";
    load_holidays(m, lines);
    EXPECT_EQ(holiday_table.count, 50);

    const HolidayRecord* r = holiday_table.records;
    EXPECT_EQ(r[0].month, 1);
    EXPECT_EQ(r[0].day, 1);
    EXPECT_EQ(r[0].colour_digit, 1);
    EXPECT_EQ(std::string(r[0].name), "元日");
    EXPECT_EQ(r[1].month, 5);  // leading blanks skipped
    EXPECT_EQ(r[1].day, 3);
    EXPECT_EQ(r[1].colour_digit, 7);
    EXPECT_EQ(std::string(r[1].name), "x");
    EXPECT_EQ(r[2].month, 12);  // short line: month and day, no colour, no name
    EXPECT_EQ(r[2].day, 31);
    EXPECT_FALSE(r[2].colour_digit >= 0 && r[2].colour_digit <= 9);
    EXPECT_EQ(std::string(r[2].name), "");
    EXPECT_EQ(r[3].month, 12);
    EXPECT_EQ(r[3].day, 0);
    EXPECT_EQ(r[4].colour_digit, 'A' - '0');
}

TEST(ReadHolidays, MissingFileGivesOneAndAnEmptyTable) {
    InProcessMachine m;
    holiday_table.count = 7;
    EXPECT_EQ(read_holidays(""), 1);
    EXPECT_EQ(holiday_table.count, 0);
}

TEST(ReadHolidays, CutsALongNameWithoutSplittingACharacter) {
    InProcessMachine m;
    // 48 bytes, then a double-byte character that would end past byte 49.
    const std::string name = std::string(48, 'n') + "祝日";
    load_holidays(m, "01017" + name + "\n");
    EXPECT_EQ(std::string(holiday_table.records[0].name), std::string(48, 'n'));
}

TEST(WriteScheduleFile, FebruaryOfALeapYearByteForByte) {
    const std::string file = new_file_for(at(1992, 2, 10), "02111建国記念の日\n");
    EXPECT_EQ(file, crlf("016 \n021 \n037 \n047 \n057 \n067 \n077 \n086 \n091 \n"
                         "107 \n111 建国記念の日\n127 \n137 \n147 \n156 \n161 \n"
                         "177 \n187 \n197 \n207 \n217 \n226 \n231 \n247 \n257 \n"
                         "267 \n277 \n287 \n296 \n"));
}

TEST(WriteScheduleFile, FebruaryLengthFollowsTheGregorianRule) {
    EXPECT_EQ(line_count(new_file_for(at(1900, 2, 1), "")), 28);
    EXPECT_EQ(line_count(new_file_for(at(1992, 2, 29), "")), 29);
    EXPECT_EQ(line_count(new_file_for(at(2000, 2, 15), "")), 29);
    EXPECT_EQ(line_count(new_file_for(at(1993, 2, 15), "")), 28);
    EXPECT_EQ(line_count(new_file_for(at(1992, 4, 1), "")), 30);
    EXPECT_EQ(line_count(new_file_for(at(1992, 12, 31), "")), 31);
}

TEST(WriteScheduleFile, HolidayRules) {
    // December 1992: the 1st is a Tuesday, the 6th a Sunday, the 5th a Saturday.
    const std::string file = new_file_for(at(1992, 12, 5),
                                          "12231A\n"
                                          "12233B\n"  // later colour wins, first name stays
                                          "12251C\n"
                                          "12325X\n"  // no 32nd
                                          "00055Y\n"  // month 0
                                          "13055Z\n"  // month 13
                                          "1206 W\n"  // blank colour: the weekday's colour stays
                                          "1207\n");  // short line: the weekday's colour, no text
    EXPECT_EQ(line_count(file), 31);
    EXPECT_EQ(line_of(file, 1), "017 \r\n");
    EXPECT_EQ(line_of(file, 5), "056 \r\n");
    EXPECT_EQ(line_of(file, 6), "061 W\r\n");
    EXPECT_EQ(line_of(file, 7), "077 \r\n");
    EXPECT_EQ(line_of(file, 23), "233 A\r\n");
    EXPECT_EQ(line_of(file, 25), "251 C\r\n");
    EXPECT_EQ(line_of(file, 31), "317 \r\n");
}

TEST(WriteScheduleFile, ThirtiethOfFebruaryNeverMatches) {
    const std::string file = new_file_for(at(1992, 2, 1), "02305X\n02295Y\n");
    EXPECT_EQ(line_count(file), 29);
    EXPECT_EQ(file.find('X'), std::string::npos);
    EXPECT_EQ(line_of(file, 29), "295 Y\r\n");
}

TEST(WriteScheduleFile, SixtyHolidayLinesUseTheFirstFifty) {
    std::string lines;
    for (int i = 1; i <= 60; ++i) {
        char line[32];
        std::snprintf(line, sizeof line, "03%02d%dH%d\n", i <= 31 ? i : i - 30, i <= 50 ? 2 : 5, i);
        lines += line;
    }
    const std::string file = new_file_for(at(1992, 3, 1), lines);
    // Records 51 to 60 would give the 21st to the 30th colour 5.
    for (int d = 1; d <= 31; ++d) {
        char expected[32];
        std::snprintf(expected, sizeof expected, "%02d2 H%d\r\n", d, d);
        EXPECT_EQ(line_of(file, d), expected);
    }
}

TEST(WriteScheduleFile, ReportsAFileThatCannotBeCreated) {
    InProcessMachine m(25, at(1992, 12, 5));
    holiday_table.count = 0;
    EXPECT_EQ(write_schedule_file("A:\\NO\\SUCH\\VEMS1992.12"), 1);
    EXPECT_EQ(write_schedule_file("Q:VEMS1992.12"), 1);
}

// A new month's file is no more readable than the HOLIDAY.DAT its names come
// from: the one of the same data directory, which is a plain prefix (表 ends
// in the byte of a backslash).
TEST(WriteScheduleFile, NoMoreReadableThanTheHolidayFileOfItsDataDirectory) {
    for (const std::string data_dir : {"A:\\DATA\\", "A:\\DATA", "A:\\DATA\\表"}) {
        InProcessMachine m(25, at(1992, 12, 1));
        m.write_file("A:\\DATA\\X", "");
        ASSERT_EQ(chmod(m.write_file(data_dir + "HOLIDAY.DAT", crlf("12257X\n")).c_str(), 0600), 0);
        ASSERT_EQ(write_schedule_file((data_dir + "VEMS1992.12").c_str()), 0);
        std::string host;
        ASSERT_TRUE(dos_host_path((data_dir + "VEMS1992.12").c_str(), host));
        struct stat info;
        ASSERT_EQ(stat(host.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0077, 0u) << data_dir;
    }
}

TEST(FirstWeekdayOfMonth, StepsBackFromToday) {
    struct Case {
        DosDateTime today;
        int weekday;
    } cases[] = {
        {at(1992, 12, 25), 2}, {at(1992, 11, 1), 0}, {at(1992, 2, 29), 6}, {at(1987, 2, 28), 0}, {at(1993, 1, 1), 5},
    };
    for (const Case& c : cases) {
        InProcessMachine m(25, c.today);
        EXPECT_EQ(first_weekday_of_month(), c.weekday) << c.today.year << "-" << c.today.month;
    }
}

TEST(ReadDayMarks, GoesByLinePositionAndKeepsDefaultsForMissingColumns) {
    InProcessMachine m(25, at(1992, 12, 5));
    std::string lines =
        "051*five\n"  // day field 05, but line 1: day 1
        "02  \n"      // blank colour: code 14; blank mark
        "036\n"       // ends before column 4: no mark
        "04\n"        // ends before column 3: default colour
        "057#\n";
    for (int d = 6; d <= 33; ++d) lines += "999+\n";
    m.write_file("A:\\VEMS1992.12", crlf(lines));
    EXPECT_EQ(read_day_marks("", 1992, 12), 0);
    EXPECT_EQ(day_marks.colour_code[1], 31);
    EXPECT_EQ(day_marks.mark[1], '*');
    EXPECT_EQ(day_marks.colour_code[2], 14);
    EXPECT_EQ(day_marks.mark[2], ' ');
    EXPECT_EQ(day_marks.colour_code[3], 36);
    EXPECT_EQ(day_marks.mark[3], 0);
    EXPECT_EQ(day_marks.colour_code[4], 7);
    EXPECT_EQ(day_marks.mark[4], 0);
    EXPECT_EQ(day_marks.colour_code[5], 37);
    EXPECT_EQ(day_marks.mark[5], '#');
    EXPECT_EQ(day_marks.colour_code[31], 39);
    EXPECT_EQ(day_marks.mark[31], '+');
    EXPECT_EQ(day_marks.colour_code[0], 7);  // lines 32 and 33 go nowhere

    // A short file leaves the later days at the defaults; a missing one resets all.
    m.write_file("A:\\VEMS1992.11", crlf("011*\n"));
    read_day_marks("", 1992, 11);
    EXPECT_EQ(day_marks.colour_code[1], 31);
    EXPECT_EQ(day_marks.colour_code[2], 7);
    EXPECT_EQ(day_marks.mark[5], 0);
    read_day_marks("", 1992, 10);
    EXPECT_EQ(day_marks.colour_code[1], 7);
    EXPECT_EQ(day_marks.mark[1], 0);
}
