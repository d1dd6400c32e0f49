// Five weeks of virtual time in the menu with the scheduler shown, over a
// year end and two month ends: the clock keeps the time, the midnight
// refresh happens once, the schedule files appear when the week view first
// reaches their month, and the process holds no more memory or files at the
// end than after its first day.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <ctime>
#include <string>
#include <utility>
#include <vector>

#include "common/bounded_text.h"
#include "platform/dos_clock.h"
#include "support/test_machine.h"

namespace {

const DosDateTime soak_start{1992, 12, 24, 4, 8, 0, 0, 0};

DosDateTime at(int year, int month, int day, int hour, int minute, int second = 30) {
    DosDateTime when{year, month, day, 0, hour, minute, second, 0};
    return date_time_from_local_ms(local_ms_from_date_time(when));  // with its weekday
}

// A script from steps at absolute times.
std::vector<ScriptStep> timeline(std::vector<std::pair<DosDateTime, ScriptStep>> events) {
    std::stable_sort(events.begin(), events.end(), [](const auto& a, const auto& b) {
        return local_ms_from_date_time(a.first) < local_ms_from_date_time(b.first);
    });
    std::vector<ScriptStep> script;
    std::int64_t now = local_ms_from_date_time(soak_start);
    for (const auto& [when, step] : events) {
        const std::int64_t ms = local_ms_from_date_time(when);
        if (ms > now) script.push_back(wait_ms(ms - now));
        now = std::max(now, ms);
        script.push_back(step);
    }
    return script;
}

std::string clock_text(const DosDateTime& t) {
    static const char* const weekdays[7] = {"日", "月", "火", "水", "木", "金", "土"};
    char text[64];
    format_text(text, "%2d月%2d日(%s)  %s%2d時%2d分", t.month, t.day, weekdays[t.weekday],
                t.hour < 12 ? "午前" : "午後", t.hour >= 12 ? t.hour - 12 : t.hour, t.minute);
    return text;
}

// The week view's first row: the day the scheduler was drawn last.
std::string week_view_first_day(const ScreenShot& s) { return s.text(27, 17, 6); }

// Packed last-write date and time of a host file, as the drive shows it.
std::pair<DosDateTime, bool> stamp_of(const std::string& host_path) {
    struct stat st;
    if (::stat(host_path.c_str(), &st) != 0) return {{}, false};
    struct tm local;
    localtime_r(&st.st_mtime, &local);
    return {DosDateTime{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_wday, local.tm_hour,
                        local.tm_min, local.tm_sec, 0},
            true};
}

}  // namespace

TEST(MenuSoak, FiveWeeksOverTheYearEndWithTheScheduler) {
    Scenario s;
    s.files["A:\\VEMRO.DAT"] = crlf("*Work\nFILES=30\n#\n*Games\n#\n*End of File\n");
    s.args = {"/T=0", "/S=2"};
    s.start = soak_start;
    s.poll_ms = 1000;
    s.time_budget_ms = 40LL * 24 * 3600 * 1000;
    s.output_budget = 1LL << 40;

    std::vector<std::pair<DosDateTime, ScriptStep>> events = {
        {at(1992, 12, 24, 8, 0), snap("start")},
        {at(1992, 12, 24, 23, 59), snap("before the first midnight")},
        {at(1992, 12, 25, 0, 0), snap("first midnight")},
        {at(1992, 12, 25, 23, 0), measure("after the first day")},
        {at(1992, 12, 25, 12, 50), snap("25 Dec rebuilt")},
        {at(1992, 12, 26, 0, 0), snap("second midnight")},
        {at(1992, 12, 26, 12, 50), snap("26 Dec rebuilt")},
        {at(1993, 1, 1, 0, 0), snap("year end")},
        {at(1993, 1, 1, 12, 50), snap("1 Jan rebuilt")},
        {at(1993, 1, 26, 12, 50), snap("26 Jan rebuilt")},
        {at(1993, 2, 1, 13, 0), snap("1 Feb rebuilt")},
        {at(1993, 2, 1, 13, 1), measure("at the end")},

        {at(1993, 2, 1, 13, 2), press(keys::escape)},
    };
    // A rebuild every day, each at its own minute past noon, so a schedule
    // file's stamp tells which rebuild wrote it.
    for (int day = 1; day <= 39; ++day) {
        const DosDateTime d = date_time_from_local_ms(local_ms_from_date_time(at(1992, 12, 24, 12, day, 0)) +
                                                      static_cast<std::int64_t>(day) * 24 * 3600 * 1000);
        events.push_back({d, press(keys::ins)});
    }
    s.script = timeline(events);

    const RunResult r = run_scenario(s);
    ASSERT_FALSE(r.crashed) << r.signal;
    ASSERT_EQ(r.end.how, EndKind::exit) << static_cast<int>(r.end.how);
    EXPECT_EQ(r.end.status, 1);

    // The clock shows the minute of the last poll before each snapshot.
    const std::pair<const char*, DosDateTime> clocks[] = {
        {"start", at(1992, 12, 24, 8, 0)},          {"before the first midnight", at(1992, 12, 24, 23, 59)},
        {"first midnight", at(1992, 12, 25, 0, 0)}, {"second midnight", at(1992, 12, 26, 0, 0)},
        {"year end", at(1993, 1, 1, 0, 0)},         {"1 Feb rebuilt", at(1993, 2, 1, 13, 0)},
    };
    for (const auto& [name, when] : clocks) {
        ASSERT_TRUE(r.snapshots.count(name)) << name;
        EXPECT_EQ(r.snapshots.at(name).text(47, 1, 26), clock_text(when)) << name;
    }

    // The scheduler: drawn at the start, refreshed at the first midnight only,
    // and at every rebuild.
    EXPECT_EQ(week_view_first_day(r.snapshots.at("start")), "24(木)");
    EXPECT_EQ(week_view_first_day(r.snapshots.at("before the first midnight")), "24(木)");
    EXPECT_EQ(week_view_first_day(r.snapshots.at("first midnight")), "25(金)");
    EXPECT_EQ(week_view_first_day(r.snapshots.at("25 Dec rebuilt")), "25(金)");
    EXPECT_EQ(week_view_first_day(r.snapshots.at("second midnight")), "25(金)") << "a second midnight refresh";
    EXPECT_EQ(week_view_first_day(r.snapshots.at("26 Dec rebuilt")), "26(土)");
    EXPECT_EQ(week_view_first_day(r.snapshots.at("year end")), "31(木)") << "a refresh at the year end";
    EXPECT_EQ(week_view_first_day(r.snapshots.at("1 Jan rebuilt")), " 1(金)");
    EXPECT_EQ(week_view_first_day(r.snapshots.at("1 Feb rebuilt")), " 1(月)");

    // The week view reaches into the next month only when fewer than seven
    // days are left: on the 25th of December not yet, on the 26th it does.
    EXPECT_EQ(r.snapshots.at("25 Dec rebuilt").text(27, 23, 6), "31(木)");
    EXPECT_EQ(r.snapshots.at("26 Dec rebuilt").text(27, 23, 6), "- 1月-");
    EXPECT_EQ(r.snapshots.at("26 Jan rebuilt").text(27, 23, 6), "- 2月-");
    // Calendars of December 1992 (the 1st a Tuesday), January 1993 (Friday)
    // and February 1993 (Monday).
    EXPECT_EQ(r.snapshots.at("year end").text(3, 18, 6), std::string(6, ' '));
    EXPECT_EQ(r.snapshots.at("year end").text(9, 18, 2), " 1");
    EXPECT_EQ(r.snapshots.at("1 Jan rebuilt").text(18, 18, 2), " 1");
    EXPECT_EQ(r.snapshots.at("1 Feb rebuilt").text(6, 18, 2), " 1");

    // Each month's file was written once, by the first drawing that needed
    // it: December's at the start, January's by the rebuild of the 26th
    // (with the date on the 1st of January), February's by that of 26 January.
    struct Expected {
        const char* path;
        DosDateTime stamp;
        std::size_t lines;
    };
    for (const Expected& e : {Expected{"A:\\VEMS1992.12", at(1992, 12, 24, 8, 0, 0), 31},
                              Expected{"A:\\VEMS1993.1", at(1993, 1, 1, 12, 2, 0), 31},
                              Expected{"A:\\VEMS1993.2", at(1993, 2, 1, 12, 33, 0), 28}}) {
        const auto [stamp, found] = stamp_of(r.host_path(e.path));
        ASSERT_TRUE(found) << e.path;
        EXPECT_EQ(std::make_tuple(stamp.year, stamp.month, stamp.day, stamp.hour, stamp.minute),
                  std::make_tuple(e.stamp.year, e.stamp.month, e.stamp.day, e.stamp.hour, e.stamp.minute))
            << e.path;
        const std::string bytes = r.file(e.path);
        EXPECT_EQ(static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), '\n')), e.lines) << e.path;
    }
    EXPECT_FALSE(r.exists("A:\\VEMS1993.3"));

    // Flat: no memory and no file handle more at the end than after the
    // first day (which had its first rebuild), over 38 more days and rebuilds.
    ASSERT_TRUE(r.usage.count("after the first day") && r.usage.count("at the end"));
    const Usage& day_one = r.usage.at("after the first day");
    const Usage& end = r.usage.at("at the end");
    EXPECT_EQ(end.open_files, day_one.open_files);
    EXPECT_EQ(end.heap_bytes, day_one.heap_bytes);
#ifndef __SANITIZE_ADDRESS__  // the address sanitizer holds freed memory back for a while
    EXPECT_GT(day_one.heap_bytes, 0);
    EXPECT_LT(end.peak_rss_kb - day_one.peak_rss_kb, 512);
#endif
    std::printf(
        "[ soak ] %lld virtual ms; after day one: %d files, %ld kB resident (peak %ld), %ld heap bytes; "
        "at the end: %d files, %ld kB (peak %ld), %ld heap bytes\n",
        static_cast<long long>(r.elapsed_ms), day_one.open_files, day_one.rss_kb, day_one.peak_rss_kb,
        day_one.heap_bytes, end.open_files, end.rss_kb, end.peak_rss_kb, end.heap_bytes);
}

TEST(MenuSoak, HundredsOfRoundTripsThroughTheMenuHoldNoMore) {
    Scenario s;
    s.files["A:\\VEMRO.DAT"] = crlf(
        "*Work\nFILES=30\n#\n"
        "*Locked\n#\n$secret\n"
        "*Floppy\n#\n&B\n"
        ">>>\nBoots from the floppy.\n<<<\n"
        "*End of File\n");
    s.files["A:\\VEMRO.HLP"] = crlf("Help page one\n^P\nHelp page two\n");
    s.drives = {'A', 'B'};
    s.args = {"/T=0", "/S=2"};
    s.start = DosDateTime{1992, 12, 28, 1, 9, 0, 0, 0};
    s.time_budget_ms = 24LL * 3600 * 1000;
    s.output_budget = 1LL << 40;
    // One round: a rebuild, the three free-space modes, the help viewer, the
    // password dialog cancelled, the boot-drive message given up.
    const std::vector<ScriptStep> round = {
        press(keys::ins),    wait_ms(50),      press(keys::tab), wait_ms(50),         press(keys::tab),
        wait_ms(50),         press(keys::tab), wait_ms(50),      press(keys::help),   wait_ms(50),
        press(keys::escape), wait_ms(50),      press('B'),       wait_ms(50),         press(keys::escape),
        wait_ms(50),         press('C'),       wait_ms(50),      press(keys::escape), wait_ms(50),
    };
    for (int i = 1; i <= 300; ++i) {
        for (const ScriptStep& step : round) s.script.push_back(step);
        if (i == 20) s.script.push_back(measure("after 20 rounds"));
        if (i == 1) {  // the first round once more, looked at on its way
            for (const ScriptStep& step :
                 {press('B'), wait_ms(50), snap("password asked"), press(keys::escape), wait_ms(50), press('C'),
                  wait_ms(50), snap("no system on B:"), press(keys::escape), wait_ms(50), press(keys::help),
                  wait_ms(50), snap("help"), press(keys::escape), wait_ms(50)})
                s.script.push_back(step);
        }
    }
    s.script.push_back(wait_ms(100));
    s.script.push_back(snap("end"));
    s.script.push_back(measure("after 300 rounds"));
    s.script.push_back(press(keys::escape));

    const RunResult r = run_scenario(s);
    ASSERT_FALSE(r.crashed) << r.signal;
    ASSERT_EQ(r.end.how, EndKind::exit) << static_cast<int>(r.end.how) << "\n" << r.screen.dump();
    ASSERT_TRUE(r.snapshots.count("end"));
    EXPECT_EQ(r.snapshots.at("end").text(3, 3, 6), "A:Work") << r.snapshots.at("end").dump();
    EXPECT_FALSE(r.exists("A:\\CONFIG.SYS"));  // no round switched anything
    EXPECT_NE(r.snapshots.at("password asked").row(14).find("Password:"), std::string::npos)
        << r.snapshots.at("password asked").dump();
    EXPECT_EQ(r.snapshots.at("no system on B:").text(1, 18, 2), "B:") << r.snapshots.at("no system on B:").dump();
    EXPECT_EQ(r.snapshots.at("help").text(1, 1, 13), "Help page one") << r.snapshots.at("help").dump();

    const Usage& early = r.usage.at("after 20 rounds");
    const Usage& late = r.usage.at("after 300 rounds");
    EXPECT_EQ(late.open_files, early.open_files);
    EXPECT_EQ(late.heap_bytes, early.heap_bytes);
    std::printf("[ soak ] 300 rounds: %d files and %ld heap bytes after 20, %d and %ld after 300\n", early.open_files,
                early.heap_bytes, late.open_files, late.heap_bytes);
}
