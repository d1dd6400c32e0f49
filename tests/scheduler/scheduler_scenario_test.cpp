// Whole runs in virtual time: the schedule tool started from the menu (a
// stand-in KALN on PATH records its arguments), and the clock's midnight
// refresh of the scheduler.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "common/colours.h"
#include "scheduler_fixture.h"

namespace {

// The single entry DOS is the one expect_menu looks for as "A:DOS".
const char* const definitions = "*DOS\r\n#\r\n*End of File\r\n";

// A directory holding an executable KALN that appends its arguments to the
// file named by KALN_RECORD.
struct StandInTool {
    std::string dir;
    std::string record;
    StandInTool() {
        // mkdtemp writes the final name over the X's, so this has to be a writable array and not a
        // pointer to a literal.
        char name[] = "/tmp/vemro-kaln.XXXXXX";
        if (::mkdtemp(name) == nullptr) throw std::runtime_error("mkdtemp failed");
        dir = name;
        record = dir + "/record";
        const std::string tool = dir + "/KALN";
        // The temporary stream closes at the end of the statement, so the script is complete
        // before it is made executable. Appending with >> keeps one line for each run, in order; a
        // second run for the following month adds a second line.
        std::ofstream(tool) << "#!/bin/sh\necho \"$*\" >> \"$KALN_RECORD\"\n";
        ::chmod(tool.c_str(), 0755);
    }
    // rmdir removes only an empty directory, so both files go first. The record may not exist when
    // the tool never ran; std::remove then just fails.
    ~StandInTool() {
        std::remove(record.c_str());
        std::remove((dir + "/KALN").c_str());
        ::rmdir(dir.c_str());
    }
    // The directory comes first in PATH, so this KALN is found before one installed on the host.
    std::map<std::string, std::string> environment() const {
        const char* path = std::getenv("PATH");
        return {{"PATH", dir + ":" + (path ? path : "/usr/bin:/bin")}, {"KALN_RECORD", record}};
    }
    // A record that was never written reads as an empty string, so a tool that did not start shows
    // up as a difference in the comparison and not as an exception.
    std::string recorded() const {
        std::ifstream in(record);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
};

Scenario menu_in_mode_two(const DosDateTime& start) {
    Scenario s;
    s.files["A:\\VEMRO.DAT"] = definitions;
    s.args = {"/S=2", "/T=0"};
    s.start = start;
    return s;
}

// The main screen is back: the list and the separator of mode 2.
void expect_menu(const ScreenShot& shot) {
    EXPECT_EQ(shot.text(3, 3, 5), "A:DOS") << shot.dump();
    EXPECT_EQ(shot.text(77, 16, 3), "[S]") << shot.dump();
}

}  // namespace

TEST(ScheduleToolScenario, CommandLinesFromTheMenu) {
    struct Case {
        DosDateTime today;
        std::vector<ScriptStep> answer;
        std::string recorded;
    } cases[] = {
        {on(1992, 12, 20), {}, "19921220 VEMS1992.12\n"},
        {on(1992, 12, 26), {press(keys::enter)}, "19921226 VEMS1992.12\n1993011 VEMS1993.1\n"},
        {on(1992, 12, 26), {press('n')}, "19921226 VEMS1992.12\n"},
        {on(1992, 12, 26), {press(keys::escape)}, "19921226 VEMS1992.12\n"},
        {on(1992, 12, 30), {press('y')}, "19921230 VEMS1992.12\n1993011 VEMS1993.1\n"},
        {on(1992, 10, 5), {}, "1992105 VEMS1992.10\n"},
        {on(1992, 11, 12), {}, "19921112 VEMS1992.11\n"},
        {on(1992, 12, 5), {}, "1992125 VEMS1992.12\n"},
    };
    for (const Case& c : cases) {
        StandInTool tool;
        Scenario s = menu_in_mode_two(c.today);
        s.environment = tool.environment();
        // The wait after F9 lets the question appear before the answer is typed. Cases without an
        // answer simply wait twice.
        s.script = {press(keys::f(9)), wait_ms(100)};
        s.script.insert(s.script.end(), c.answer.begin(), c.answer.end());
        s.script.push_back(wait_ms(100));
        s.script.push_back(snap("back"));
        const RunResult r = run_scenario(s);
        ASSERT_FALSE(r.crashed) << r.signal;
        // The schedule file reaches the tool as its host path on drive A:.
        std::string expected = c.recorded;
        // Puts the host directory in front of each file name. After an insertion the same VEMS
        // lies root.size() + 3 bytes further on ("/a/" is three bytes), so the index moves with it
        // and the search resumes behind it; otherwise it would find the same name again without
        // end.
        for (std::size_t at = expected.find("VEMS"); at != std::string::npos; at = expected.find("VEMS", at + 4)) {
            expected.insert(at, r.root + "/a/");
            at += r.root.size() + 3;
        }
        EXPECT_EQ(tool.recorded(), expected) << c.today.month << "-" << c.today.day;
        // Checked first because at() throws when the snapshot was not taken.
        ASSERT_EQ(r.snapshots.count("back"), 1u);
        const ScreenShot& back = r.snapshots.at("back");
        expect_menu(back);
        // The following month's file, when the week view created it, left the date as it was.
        char date[16];
        std::snprintf(date, sizeof date, "%2d月%2d日", c.today.month, c.today.day);
        EXPECT_NE(back.row(1).find(date), std::string::npos) << back.dump();
    }
}

TEST(MidnightRefresh, RunsOnceInModeTwo) {
    Scenario s = menu_in_mode_two(DosDateTime{1992, 12, 5, 6, 23, 59, 30, 0});
    s.poll_ms = 1000;
    // The script waits 24 hours and one minute in all, so the budget has to exceed a day.
    s.time_budget_ms = 26LL * 3600 * 1000;
    // From 23:59:30 on the 5th the three pictures show 23:59:30, then 00:00:30 on the 6th and
    // 00:00:30 on the 7th.
    s.script = {snap("before"), wait_ms(60 * 1000), snap("midnight"), wait_ms(24LL * 3600 * 1000),
                snap("next midnight")};
    const RunResult r = run_scenario(s);
    ASSERT_FALSE(r.crashed) << r.signal;
    ASSERT_EQ(r.snapshots.size(), 3u);
    // December 1992: the 5th is a Saturday in row 18, the 6th a Sunday in row 19.
    const ScreenShot& before = r.snapshots.at("before");
    const ScreenShot& midnight = r.snapshots.at("midnight");
    const ScreenShot& next = r.snapshots.at("next midnight");
    EXPECT_EQ(week_row(before, 0), " 5(土)") << before.dump();

    // A day takes three columns of the calendar, Sunday at 3 and Saturday at 3 + 6 * 3 = 21. The
    // 5th is back to Saturday's 36, and the 6th carries 41 as the current day in place of Sunday's
    // 31.
    EXPECT_EQ(midnight.attribute_at(21, 18), colour_attribute(36)) << midnight.dump();
    EXPECT_EQ(midnight.attribute_at(3, 19), colour_attribute(41));
    EXPECT_EQ(week_row(midnight, 0), " 6(日)");
    EXPECT_EQ(week_row(midnight, 6), "12(土)");
    expect_menu(midnight);

    // The clock line has moved on to the 7th, but the calendar has not: the 6th still carries 41,
    // the 7th keeps its plain 37, and the week still starts at the 6th. This is what "once" means
    // here.
    EXPECT_NE(next.row(1).find("12月 7日"), std::string::npos) << next.dump();
    EXPECT_EQ(next.attribute_at(3, 19), colour_attribute(41));
    EXPECT_EQ(next.attribute_at(6, 19), colour_attribute(37));
    EXPECT_EQ(week_row(next, 0), " 6(日)");
}

TEST(MidnightRefresh, DoesNotRunOutsideModeTwo) {
    Scenario s = menu_in_mode_two(DosDateTime{1992, 12, 5, 6, 23, 59, 30, 0});
    // Leaves out the /S=2 that menu_in_mode_two sets; the rest of the scenario stays the same.
    s.args = {"/T=0"};
    s.poll_ms = 1000;
    s.script = {wait_ms(2 * 60 * 1000), snap("after")};
    const RunResult r = run_scenario(s);
    ASSERT_FALSE(r.crashed) << r.signal;
    const ScreenShot& after = r.snapshots.at("after");
    EXPECT_NE(after.row(1).find("12月 6日"), std::string::npos) << after.dump();
    // These are the seven rows that week_row reads, so the date change drew no week view.
    for (int row = 17; row <= 23; ++row) EXPECT_EQ(trimmed(after.row(row)), "") << after.dump();
    EXPECT_FALSE(r.exists("A:\\VEMS1992.12"));
}
