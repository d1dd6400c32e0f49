// The week view: seven rows from today, the month separator, the following
// month's file read or created with the date moved for a moment, and the
// files that cannot be opened.
#include <gtest/gtest.h>

#include "common/colours.h"
#include "platform/console_services.h"
#include "platform/dos_files.h"
#include "platform/machine.h"
#include "scheduler/calendar.h"
#include "scheduler/schedule_files.h"
#include "scheduler_fixture.h"

namespace {

// A December 1992 file with a text on some days (colour digit, text).
std::string december_file() {
    // Each line is a two-digit day, a colour digit, a blank and the text. Day 26 has a blank
    // colour to test the default, and day 27 has 1.
    std::string lines;
    for (int d = 1; d <= 31; ++d) {
        char line[96];
        const char* text = d == 3 ? "" : d == 25 ? "クリスマス" : d == 26 ? "boxing" : d == 27 ? "sunday" : "";
        const char colour = d == 26 ? ' ' : d == 27 ? '1' : '7';
        std::snprintf(line, sizeof line, "%02d%c %s\n", d, colour, text);
        lines += line;
        // Inserted before the newline just added, so the 3rd stays one line of over 200
        // characters. If its pieces were counted as days, the texts from the 25th on would land on
        // the wrong rows.
        if (d == 3) lines.insert(lines.size() - 1, std::string(200, 'x'));  // read as further pieces
    }
    return lines;
}

std::uint16_t packed(int year, int month, int day) { return pack_dos_date(DosDateTime{year, month, day}); }

// A missing file gives 0, which no packed date equals, since its day is at least 1.
std::uint16_t entry_date(const char* path) {
    DosDirEntry entry;
    return dos_find_file(path, &entry) ? entry.date : 0;
}

}  // namespace

TEST(WeekView, SevenDaysWithinTheMonthReadNoOtherFile) {
    // The 25th is the last start that needs no other month: 25 + 6 = 31.
    InProcessMachine m(25, on(1992, 12, 25));
    scheduler_settings();
    m.write_file("A:\\VEMS1992.12", crlf(december_file()));
    show_scheduler("");
    const ScreenShot shot = m.screen();

    const char* rows[7] = {
        "25(金) クリスマス", "26(土) boxing", "27(日) sunday", "28(月)", "29(火)", "30(水)", "31(木)"};
    for (int i = 0; i < 7; ++i) EXPECT_EQ(week_row(shot, i), rows[i]) << shot.dump();
    EXPECT_EQ(shot.attribute_at(27, 17), colour_attribute(37));
    EXPECT_EQ(shot.attribute_at(27, 18), colour_attribute(37));  // blank colour column: the default
    EXPECT_EQ(shot.attribute_at(27, 19), colour_attribute(31));
    // The date takes columns 27 and 28, the bracketed weekday 29 to 32, and the text starts at 34
    // after a blank.
    EXPECT_EQ(shot.attribute_at(32, 19), colour_attribute(31));  // the ")" is coloured too
    EXPECT_EQ(shot.attribute_at(34, 19), normal_attribute);      // the text is not
    EXPECT_FALSE(dos_file_exists("VEMS1993.1"));
}

TEST(WeekView, RunsIntoTheFollowingMonthCreatedWithTheDateMoved) {
    InProcessMachine m(25, on(1992, 11, 27));
    scheduler_settings();
    m.write_file("A:\\HOLIDAY.DAT", crlf("12011Foo\n11231勤労感謝の日\n"));
    // Kept to compare afterwards, since moving the date for the new file changes this offset.
    const std::int64_t offset = machine.date_offset_ms;
    show_scheduler("");
    const ScreenShot shot = m.screen();

    // Four days of November, the separator and two days of December fill the seven rows; the
    // separator uses up a row of its own.
    const char* rows[7] = {"27(金)", "28(土)", "29(日)", "30(月)", "-12月-", " 1(火) Foo", " 2(水)"};
    for (int i = 0; i < 7; ++i) EXPECT_EQ(week_row(shot, i), rows[i]) << shot.dump();
    EXPECT_EQ(shot.attribute_at(27, 18), colour_attribute(36));
    EXPECT_EQ(shot.attribute_at(27, 19), colour_attribute(31));
    // The 1st is a Tuesday, so 31 comes from the holiday's colour digit 1 and not from the
    // weekday.
    EXPECT_EQ(shot.attribute_at(27, 22), colour_attribute(31));

    EXPECT_EQ(m.read_file("A:\\VEMS1992.12"),
              crlf("011 Foo\n027 \n037 \n047 \n056 \n061 \n077 \n087 \n097 \n107 \n117 \n126 \n131 \n"
                   "147 \n157 \n167 \n177 \n187 \n196 \n201 \n217 \n227 \n237 \n247 \n257 \n266 \n"
                   "271 \n287 \n297 \n307 \n317 \n"));
    const std::string november = m.read_file("A:\\VEMS1992.11");
    EXPECT_NE(november.find("231 勤労感謝の日\r\n"), std::string::npos);
    // The directory dates show when each file was made: December's under the moved date, the 1st,
    // and November's under the real one.
    EXPECT_EQ(entry_date("VEMS1992.12"), packed(1992, 12, 1));
    EXPECT_EQ(entry_date("VEMS1992.11"), packed(1992, 11, 27));
    EXPECT_EQ(machine.date_offset_ms, offset);
    EXPECT_EQ(dos_now().day, 27);
}

TEST(WeekView, ThirtyFirstOfDecemberReadsTheFollowingYearsFile) {
    InProcessMachine m(25, on(1992, 12, 31));
    scheduler_settings();
    const std::string january = crlf("011 元日\n027 two\n037 three\n047 four\n051 five\n067 six\n");
    // No HOLIDAY.DAT exists here, so the texts can only come from this file. It must be read as it
    // stands and not written anew, which the byte comparison below checks.
    m.write_file("A:\\VEMS1993.1", january);
    show_scheduler("");
    const ScreenShot shot = m.screen();

    const char* rows[7] = {"31(木)",       "- 1月-",      " 1(金) 元日", " 2(土) two",
                           " 3(日) three", " 4(月) four", " 5(火) five"};
    for (int i = 0; i < 7; ++i) EXPECT_EQ(week_row(shot, i), rows[i]) << shot.dump();
    // The 5th is a Tuesday; its 31 comes from the digit in "051".
    EXPECT_EQ(shot.attribute_at(27, 23), colour_attribute(31));
    EXPECT_EQ(m.read_file("A:\\VEMS1993.1"), january);
    EXPECT_TRUE(dos_file_exists("VEMS1992.12"));
}

TEST(WeekView, LeapFebruaryCountsTwentyNineDays) {
    InProcessMachine m(25, on(1992, 2, 25));
    scheduler_settings();
    show_scheduler("");
    const ScreenShot shot = m.screen();
    // Five days, the separator and one day make seven rows. With a February of 28 days the
    // separator would stand one row higher.
    const char* rows[7] = {"25(火)", "26(水)", "27(木)", "28(金)", "29(土)", "- 3月-", " 1(日)"};
    for (int i = 0; i < 7; ++i) EXPECT_EQ(week_row(shot, i), rows[i]) << shot.dump();
    EXPECT_EQ(shot.attribute_at(27, 23), colour_attribute(31));
}

TEST(WeekView, ShortFileKeepsEachTextOnItsOwnDay) {
    InProcessMachine m(25, on(1992, 12, 27));
    scheduler_settings();
    m.write_file("A:\\HOLIDAY.DAT", crlf("01011元日\n"));
    m.write_file("A:\\VEMS1992.12", crlf("01 first\n277 a\n287 b\n"));
    show_scheduler("");
    const ScreenShot shot = m.screen();
    const char* rows[7] = {"27(日) a", "28(月) b", "29(火)", "30(水)", "31(木)", "- 1月-", " 1(金) 元日"};
    for (int i = 0; i < 7; ++i) EXPECT_EQ(week_row(shot, i), rows[i]) << shot.dump();
}

TEST(WeekView, LinesBeyondTheMonthsDaysStayOutOfTheFollowingMonth) {
    InProcessMachine m(25, on(1992, 11, 27));
    scheduler_settings();
    m.write_file("A:\\HOLIDAY.DAT", crlf("12011Foo\n"));
    // November has 30 days, so the last three lines belong to no day. Read on as the next days,
    // "stray" would appear on the 1st of December in place of "Foo".
    m.write_file("A:\\VEMS1992.11", crlf("277 a\n287 b\n297 c\n307 d\n317 stray\n327 more\n337 again\n"));
    show_scheduler("");
    const ScreenShot shot = m.screen();
    const char* rows[7] = {"27(金) a", "28(土) b", "29(日) c", "30(月) d", "-12月-", " 1(火) Foo", " 2(水)"};
    for (int i = 0; i < 7; ++i) EXPECT_EQ(week_row(shot, i), rows[i]) << shot.dump();
}

TEST(WeekView, LongTextIsCutAtTheRowEnd) {
    InProcessMachine m(25, on(1992, 12, 1));
    scheduler_settings();
    // The row has 54 columns and the date part takes 7, which leaves 47 for the text. Of 60
    // letters 47 stay; after 46 letters the double-width character would need column 81, so it is
    // dropped whole.
    std::string lines = "017 " + std::string(60, 'L') + "\n027 " + std::string(46, 'k') + "漢\n";
    m.write_file("A:\\VEMS1992.12", crlf(lines));
    show_scheduler("");
    const ScreenShot shot = m.screen();
    EXPECT_EQ(shot.text(27, 17, 54), " 1(火) " + std::string(47, 'L')) << shot.dump();
    EXPECT_EQ(week_row(shot, 1), " 2(水) " + std::string(46, 'k'));  // no half character at column 80
    // The cut text of the row above must not run on into the start of this row.
    EXPECT_EQ(shot.text(1, 18, 2), "  ");
}

TEST(WeekView, GivesUpWhenNoFileCanBeOpenedOrCreated) {
    // Two ways to fail: drive A: is write-protected, or the data directory does not exist.
    for (bool write_protected : {true, false}) {
        InProcessMachine m(25, on(1992, 11, 27));
        scheduler_settings(write_protected ? "" : "A:\\NO\\SUCH\\");
        machine.drives.read_only[0] = write_protected;
        const std::int64_t offset = machine.date_offset_ms;
        show_scheduler(settings.data_dir);
        const ScreenShot shot = m.screen();
        const char* rows[7] = {"27(金)", "28(土)", "29(日)", "30(月)", "-12月-", " 1(火)", " 2(水)"};
        for (int i = 0; i < 7; ++i) EXPECT_EQ(week_row(shot, i), rows[i]) << shot.dump();
        // Without a file the Saturday gets the default 37, not the 36 that a new file would have
        // given it.
        EXPECT_EQ(shot.attribute_at(27, 18), colour_attribute(37));
        // The date has to be put back when the creation fails too.
        EXPECT_EQ(machine.date_offset_ms, offset);
        machine.drives.read_only[0] = false;
        EXPECT_FALSE(dos_file_exists("VEMS1992.12"));
        EXPECT_FALSE(dos_file_exists("VEMS1992.11"));
    }
}

// Creating the following month's file moves the date for a moment and puts
// it back exactly: the program's date is the host's afterwards, on the last
// days of 1979 too (1979 cannot be set again) and at the year's end.
TEST(WeekView, TheDateIsTheHostsAgainAfterTheFollowingMonthIsCreated) {
    struct Case {
        DosDateTime today;
        const char* following;
    };
    // In each case the seven days pass the month's end, so the following month's file is needed
    // and none is there yet.
    const Case cases[] = {
        {DosDateTime{1979, 12, 31, 1, 23, 59, 0, 0}, "VEMS1980.1"},
        {DosDateTime{1979, 12, 27, 4, 8, 0, 0, 0}, "VEMS1980.1"},
        {DosDateTime{1992, 12, 31, 4, 8, 0, 0, 0}, "VEMS1993.1"},
        {DosDateTime{1992, 11, 27, 5, 8, 0, 0, 0}, "VEMS1992.12"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.following);
        InProcessMachine m(25, c.today);
        scheduler_settings();
        const std::int64_t before = local_ms_from_date_time(dos_now());
        show_scheduler("");
        EXPECT_TRUE(dos_file_exists(c.following));
        const DosDateTime after = dos_now();
        EXPECT_EQ(after.year, c.today.year);
        EXPECT_EQ(after.month, c.today.month);
        EXPECT_EQ(after.day, c.today.day);
        // Compared with 0 and not just by the day, because a small remaining shift would leave
        // year, month and day the same.
        EXPECT_EQ(machine.date_offset_ms, 0);
        // The limit is one minute because the first case starts at 23:59:00, with exactly that
        // much left of the day.
        EXPECT_LT(local_ms_from_date_time(after) - before, 60'000);
    }
}
