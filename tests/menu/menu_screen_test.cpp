// The whole main screen of a run, and the count-down in virtual time.
#include <gtest/gtest.h>

#include "menu/menu_fixture.h"
#include "support/example_files.h"

namespace {

// A definition file that is also the option file (A:\VEMRO.DAT next to the program).
Scenario with_definitions(const std::string& text, std::vector<ScriptStep> script, std::vector<std::string> args = {}) {
    // Puts together a run from the text of the definition file, the keys and the command-line
    // options. The text is given with plain line feeds and converted by crlf. Commands are not to
    // be run; the tests look at RunResult::ran for those the menu would have carried out.
    Scenario s;
    s.files["A:\\VEMRO.DAT"] = crlf(text);
    s.files["A:\\IO.SYS"] = "system";
    s.script = std::move(script);
    s.args = std::move(args);
    s.run_commands = false;
    return s;
}

TEST(MenuScreen, ExampleDefinitionFile) {
    const RunResult run =
        run_scenario(with_definitions(example_definition_file, {wait_ms(500), snap("menu"), press(keys::escape)}));
    // The two ASSERT lines guard the at() below, which throws when the run ended before its
    // snapshot was taken.
    ASSERT_FALSE(run.crashed) << run.signal;
    ASSERT_EQ(run.snapshots.count("menu"), 1u);
    const ScreenShot& shot = run.snapshots.at("menu");

    // One element more than the 25 rows, so that the index is the screen row; element 0 is unused.
    std::vector<std::string> rows(26);
    // The clock ends at column 72, and four blanks later the count-down field takes 77 and 78.
    // Stars stand there until the first second has gone.
    rows[1] = "  ＶEMRO v1.90" + blanks(32) + "12月 5日(土)  午前 8時 3分" + blanks(4) + "**" + blanks(2);
    rows[2] = blanks(80);
    rows[3] = list_row("A:MS-DOS standard", "B:Utilities from floppy");
    for (int row = 4; row <= 15; ++row) {
        // Two slots to a row: row 4 has slots 2 and 3, C and D, and row 15 has 24 and 25, Y and Z.
        // Slots without a configuration still show their letter and colon.
        const int slot = (row - 3) * 2;
        rows[row] = list_row(std::string(1, static_cast<char>('A' + slot)) + ":",
                             std::string(1, static_cast<char>('A' + slot + 1)) + ":");
    }
    // The example file selects mode 1, so the mark is [C] and the description of the highlighted
    // slot A stands below it.
    rows[16] = line_pieces(76) + "[C]" + line_pieces(1);
    rows[17] = "Standard configuration of drive A:." + blanks(45);
    for (int row = 18; row <= 24; ++row) rows[row] = blanks(80);
    // f6 and f7 are blank for want of an editor template, and f9 is blank because the free space
    // is not in calendar mode.
    rows[25] = blanks(4) + " MODE " + blanks(1) + blanks(6) + blanks(1) + blanks(6) + blanks(1) + blanks(6) +
               blanks(1) + blanks(6) + blanks(4) + blanks(6) + blanks(1) + blanks(6) + blanks(1) + " SHELL" +
               blanks(1) + blanks(6) + blanks(1) + " QUIT " + blanks(4);
    for (int row = 1; row <= 25; ++row) EXPECT_EQ(shot.row(row), rows[row]) << "row " << row << "\n" << shot.dump();

    EXPECT_EQ(shot.attribute_at(3, 3), 526);   // A highlighted
    EXPECT_EQ(shot.attribute_at(38, 3), 14);   // B in the mark colour
    EXPECT_EQ(shot.attribute_at(3, 15), 14);   // Y
    EXPECT_EQ(shot.attribute_at(4, 3), 15);    // the ":" and the name in the normal attribute
    EXPECT_EQ(shot.attribute_at(77, 1), 527);  // the count-down field

    EXPECT_EQ(run.end.how, EndKind::exit);
    EXPECT_EQ(run.end.status, 1);
}

// Only Alpha has a command, so an entry in RunResult::ran shows that slot 0 was chosen.
const std::string two_configurations = "*Alpha\n@RUN=echo alpha\n*Beta\n*End of File\n";

// Reads the two columns of the count-down. A missing snapshot gives a text that matches no
// expected value, so the check fails with a readable message and no exception is thrown.
std::string field(const RunResult& run, const std::string& snapshot) {
    const auto it = run.snapshots.find(snapshot);
    return it == run.snapshots.end() ? "(no snapshot)" : it->second.text(77, 1, 2);
}

TEST(MenuCountDown, DefaultFifteenSecondsChooseSlotZero) {
    // The loop starts at 08:03:09.000; the seconds go at each change of the clock's second.
    std::vector<ScriptStep> script = {wait_ms(500)};
    // Snapshot k is taken k + 0.5 seconds after the start. The half second keeps it away from the
    // moment when the clock's second changes and the field is redrawn.
    for (int k = 0; k < 15; ++k) script.insert(script.end(), {snap(std::to_string(k)), wait_ms(1000)});
    script.insert(script.end(), {snap("again"), press(keys::escape)});
    const RunResult run = run_scenario(with_definitions(two_configurations, script));
    ASSERT_FALSE(run.crashed);

    // The full 15 is not shown as a number: the field has stars first, and 14 appears when the
    // first second has gone.
    EXPECT_EQ(field(run, "0"), "**");
    for (int k = 1; k < 15; ++k) {
        const std::string left = std::to_string(15 - k);
        // The number is right-aligned in two columns: after 6 seconds 15 - 6 = 9 shows as " 9".
        const std::string expected = left.size() == 1 ? " " + left : left;
        EXPECT_EQ(field(run, std::to_string(k)), expected) << "after " << k << " s";
        EXPECT_EQ(run.snapshots.at(std::to_string(k)).text(3, 3, 7), "A:Alpha");
    }
    // At 15 s slot A was chosen: its command ran once and the next pass counts again.
    ASSERT_EQ(run.ran.size(), 1u);
    EXPECT_NE(run.ran[0].find("echo alpha"), std::string::npos);
    EXPECT_EQ(field(run, "again"), "**");
    EXPECT_EQ(run.end.how, EndKind::exit);
}

TEST(MenuCountDown, LongCountDownShowsStarsUntilNinetyNine) {
    const RunResult run = run_scenario(with_definitions(
        two_configurations,
        {wait_ms(50'500), snap("50"), wait_ms(1000), snap("51"), wait_ms(1000), snap("52"), press(keys::escape)},
        {"/T=150"}));
    // Only two digits fit, so 100 and more show as stars. At 50.5 seconds 150 - 50 = 100 are left,
    // one second later 99.
    EXPECT_EQ(field(run, "50"), "**");
    EXPECT_EQ(field(run, "51"), "99");
    EXPECT_EQ(field(run, "52"), "98");
    EXPECT_TRUE(run.ran.empty());
}

TEST(MenuCountDown, OffWithZeroAndTheClockGoesOnEachMinute) {
    const RunResult run =
        run_scenario(with_definitions(two_configurations,
                                      {wait_ms(500), snap("start"), wait_ms(50'000), snap("03:59"), wait_ms(1000),
                                       snap("04:00"), wait_ms(120'000), snap("06:00"), press(keys::escape)},
                                      {"/T=0"}));
    // With the time set to 0 the field shows dashes from the start and to the end, and nothing is
    // chosen however long the menu waits.
    EXPECT_EQ(field(run, "start"), "--");
    EXPECT_EQ(field(run, "06:00"), "--");
    // From 08:03:09 the snapshots fall at 08:03:59.5, 08:04:00.5 and 08:06:00.5, so the first two
    // lie on either side of a change of the minute.
    EXPECT_EQ(run.snapshots.at("03:59").text(47, 1, 26), "12月 5日(土)  午前 8時 3分");
    EXPECT_EQ(run.snapshots.at("04:00").text(47, 1, 26), "12月 5日(土)  午前 8時 4分");
    EXPECT_EQ(run.snapshots.at("06:00").text(47, 1, 26), "12月 5日(土)  午前 8時 6分");
    EXPECT_TRUE(run.ran.empty());
}

TEST(MenuCountDown, KeysThatStopItAndKeysThatLeaveItRunning) {
    // The last two members have defaults, so a row names its own definitions and options only
    // where it needs them.
    const struct {
        const char* what;
        ScriptStep key;
        bool stops;
        std::string definitions = two_configurations;
        std::vector<std::string> args = {};
    } cases[] = {
        {"right", press(keys::right), true},
        {"left", press(keys::left), true},
        {"down", press(keys::down), true},
        {"up at the first row", press(keys::up), true},
        {"2", press('2'), true},
        {"4", press('4'), true},
        {"6", press('6'), true},
        {"8", press('8'), true},
        {"letter of a slot without a configuration", press('C'), true},
        {"@ outside calendar mode", press('@'), true},
        {"TAB", press(keys::tab), false},
        {"f1", press(keys::f(1)), false},
        {"f2", press(keys::f(2)), false},
        {"f4", press(keys::f(4)), false},
        {"f5 without a command", press(keys::f(5)), false},
        {"f6 without a template", press(keys::f(6)), false},
        {"f7 without a template", press(keys::f(7)), false},
        {"^ without a template", press('^'), false},
        {"\\ without a template", press('\\'), false},
        {"HELP without a help file", press(keys::help), false},
        {"SHIFT with a digit whose file is missing", press_shifted('6'), false},
        {"letter beyond the list", press('Z'), false, two_configurations, {"/N"}},
    };
    // The key comes at 0.5 seconds and the first look at 3.5, when 15 - 3 = 12 are left if the
    // count goes on. The script lasts to 16.5 seconds, past the end of the count-down, so a
    // running one carries out Alpha's command exactly once and a stopped one never does.
    for (const auto& c : cases) {
        const RunResult run = run_scenario(with_definitions(
            c.definitions, {wait_ms(500), c.key, wait_ms(3000), snap("3.5"), wait_ms(13'000), press(keys::escape)},
            c.args));
        ASSERT_FALSE(run.crashed) << c.what;
        EXPECT_EQ(field(run, "3.5"), c.stops ? "--" : "12") << c.what;
        EXPECT_EQ(run.ran.size(), c.stops ? 0u : 1u) << c.what;
    }
}

// The count-down chooses slot 0; when slot 0 cannot be chosen it does not
// run at all: nothing is carried out and the menu stays.
TEST(MenuCountDown, DoesNotRunWithoutASelectableSlotZero) {
    // The first configuration has settings and a command but no name. If it were chosen all the
    // same, the command would show up in RunResult::ran.
    const std::string nameless_first = "*\nFILES=30\n#\nECHO NAMELESS\n@RUN=echo nameless\n*Beta\n*End of File\n";
    const struct {
        const char* what;
        std::string definitions;
        std::vector<std::string> args;
        std::vector<ScriptStep> keys = {};
    } cases[] = {
        {"nameless slot 0", nameless_first, {}},
        {"nameless slot 0, option N", nameless_first, {"/N"}},
        {"Return on the nameless slot 0", nameless_first, {}, {press(keys::enter)}},
        {"space on the nameless slot 0", nameless_first, {}, {press(' ')}},
        {"a file without configurations", "", {}},
        {"a file without configurations, option N", "", {"/N"}},
        {"only the end line, option N", "*End of File\n", {"/N"}},
    };
    // Put on the disk beforehand so that any rewriting of the start-up file can be noticed.
    const std::string old_autoexec = crlf("VEMRO\n");
    for (const auto& c : cases) {
        std::vector<ScriptStep> script = {wait_ms(500), snap("start")};
        // The keys go in before the long wait, so a choice made by Return or space has time to
        // leave its traces.
        script.insert(script.end(), c.keys.begin(), c.keys.end());
        // Longer than the default 15 seconds, since no case sets a time of its own.
        script.insert(script.end(), {wait_ms(20'000), snap("later"), press(keys::escape)});
        Scenario s = with_definitions(c.definitions, script, c.args);
        s.files["A:\\AUTOEXEC.BAT"] = old_autoexec;
        const RunResult run = run_scenario(s);
        ASSERT_FALSE(run.crashed) << c.what;
        EXPECT_EQ(field(run, "start"), "--") << c.what;
        EXPECT_EQ(field(run, "later"), "--") << c.what;
        EXPECT_TRUE(run.ran.empty()) << c.what;
        // Each file the checks name is one that must not be written or created while nothing is
        // chosen.
        EXPECT_EQ(run.file("A:\\AUTOEXEC.BAT"), old_autoexec) << c.what;
        EXPECT_FALSE(run.exists("A:\\CONFIG.SYS")) << c.what;
        EXPECT_FALSE(run.exists("A:\\AUTO_RUN.BAT")) << c.what;
        EXPECT_FALSE(run.exists("A:\\VEMRO_A.TMP")) << c.what;
        EXPECT_EQ(run.end.how, EndKind::exit) << c.what;  // by ESC in the menu that stayed
    }
}

TEST(MenuCountDown, NextCallAfterAnyKeyStartsStopped) {
    // TAB by itself leaves the count-down running, as the table above shows. INS then has the menu
    // built again, and that new call starts stopped because a key was pressed before it. The 20
    // seconds that follow prove that nothing is chosen.
    const RunResult run = run_scenario(
        with_definitions(two_configurations, {wait_ms(500), press(keys::tab), wait_ms(500), press(keys::ins),
                                              wait_ms(500), snap("rebuilt"), wait_ms(20'000), press(keys::escape)}));
    EXPECT_EQ(field(run, "rebuilt"), "--");
    EXPECT_TRUE(run.ran.empty());
}

}  // namespace

namespace {

TEST(MenuClock, FirstMidnightRedrawsTheCalendar) {
    // The run starts at 23:59:30, so the snapshots fall at 23:59:45 and 00:00:15. /S=2 selects the
    // calendar, and /T=0 keeps the count-down from choosing a slot meanwhile.
    Scenario s = with_definitions(
        two_configurations, {wait_ms(15'000), snap("before"), wait_ms(30'000), snap("after"), press(keys::escape)},
        {"/T=0", "/S=2"});
    // The weekday is given by hand and must fit the date: 4 is Thursday, the 木 expected below.
    s.start = {1992, 12, 31, 4, 23, 59, 30, 0};
    const RunResult run = run_scenario(s);
    ASSERT_EQ(run.snapshots.size(), 2u);
    const ScreenShot& before = run.snapshots.at("before");
    const ScreenShot& after = run.snapshots.at("after");
    EXPECT_EQ(before.text(27, 17, 6), "31(木)") << before.dump();
    // At 0:00 the free space shows January, the week from the 1st.
    EXPECT_EQ(after.text(47, 1, 26), " 1月 1日(金)  午前 0時 0分");
    // The same place that showed the 31st now shows the 1st.
    EXPECT_EQ(after.text(27, 17, 6), " 1(金)") << after.dump();
    // In the month's first row the 1 stands at column 19 and the 2 three columns on, at 22; the
    // days before the 1st are left blank.
    EXPECT_EQ(after.text(1, 18, 22), "                  1  2");
    // The redrawing has to stay between the separator and the key bar, so both rows must be
    // exactly as before.
    EXPECT_EQ(after.row(16), before.row(16));
    EXPECT_EQ(after.row(25), before.row(25));
}

}  // namespace

namespace {

// The terminal grows and shrinks while the menu waits: each change lays the
// screen out anew for its rows, and the count-down goes on counting.
TEST(MenuResize, EachSizeGetsItsLayoutAndTheCountDownGoesOn) {
    // The snapshots fall 3.5, 4.5 and 5.5 seconds after the start, one second after each resize,
    // which leaves 12, 11 and 10. A count-down begun again by a resize would show more.
    const RunResult run = run_scenario(with_definitions(
        two_configurations,
        {wait_ms(2500), resize_terminal(30), wait_ms(1000), snap("30"), resize_terminal(40), wait_ms(1000), snap("40"),
         resize_terminal(25), wait_ms(1000), snap("25"), wait_ms(20'000), press(keys::escape)}));
    ASSERT_FALSE(run.crashed) << run.signal;
    const struct {
        const char* name;
        int rows;
        const char* field;  // 08:03:09.000 start: 15 s less the seconds gone
    } cases[] = {{"30", 30, "12"}, {"40", 40, "11"}, {"25", 25, "10"}};
    for (const auto& c : cases) {
        ASSERT_EQ(run.snapshots.count(c.name), 1u) << c.name;
        const ScreenShot& shot = run.snapshots.at(c.name);
        EXPECT_EQ(shot.rows, c.rows) << c.name;
        EXPECT_EQ(field(run, c.name), c.field) << c.name;
        EXPECT_EQ(shot.text(3, 3, 7), "A:Alpha") << c.name << "\n" << shot.dump();
        EXPECT_EQ(shot.attribute_at(3, 3), 526) << c.name;
        // The separator stands nine rows above the last one: row 21 of 30, 31 of 40 and 16 of 25.
        // The key bar is on the last row with a blank row above it.
        EXPECT_EQ(shot.row(c.rows - 9), line_pieces(76) + "[*]" + line_pieces(1)) << c.name << "\n" << shot.dump();
        EXPECT_EQ(shot.text(1, c.rows, 10), blanks(4) + " MODE ") << c.name << "\n" << shot.dump();
        EXPECT_EQ(shot.row(c.rows - 1), blanks(80)) << c.name;
    }
    // The count-down ran out once, 15 s after the start, and chose slot A.
    ASSERT_EQ(run.ran.size(), 1u);
    EXPECT_NE(run.ran[0].find("echo alpha"), std::string::npos);
}

TEST(MenuResize, TheHighlightedSlotAndAStoppedCountDownStay) {
    // The key right does two things that must outlast the resize: it moves the highlight to B and
    // stops the count-down.
    const RunResult run = run_scenario(
        with_definitions(two_configurations, {wait_ms(500), press(keys::right), wait_ms(500), resize_terminal(32),
                                              wait_ms(500), snap("32"), press(keys::escape)}));
    ASSERT_EQ(run.snapshots.count("32"), 1u);
    const ScreenShot& shot = run.snapshots.at("32");
    EXPECT_EQ(shot.rows, 32);
    EXPECT_EQ(field(run, "32"), "--");
    EXPECT_EQ(shot.attribute_at(38, 3), 526) << shot.dump();  // B
    EXPECT_EQ(shot.attribute_at(3, 3), 14);
    // 32 - 9 = 23, so the layout did change while the state stayed.
    EXPECT_EQ(shot.row(23), line_pieces(76) + "[*]" + line_pieces(1)) << shot.dump();
    EXPECT_EQ(run.end.status, 1);
}

}  // namespace

namespace {

// A resize lays out what is on screen for the new rows and changes no state:
// each state reached at 25 rows and then grown to 32 shows the screen that
// the same keys give at 32 rows from the start, and shrunk back to 25 the
// screen it had at 25.
TEST(MenuResize, EachStateAfterAResizeEqualsTheSameKeysAtTheNewSize) {
    // The options inside the file switch the count-down off and start in mode 2, so one TAB gives
    // mode 0, two give 1 and three give 2 again. Beta has a password, so its letter opens the
    // dialog, where "a" and "b" are left half typed.
    const std::string definitions =
        "^DEF_START\n/T 0\n/S 2\n^DEF_END\n*Alpha\n#\nECHO A\n>>>\nabout alpha\n<<<\n"
        "*Beta\n$secret\n>>>\nabout beta\n<<<\n*End of File\n";
    const struct {
        const char* name;
        std::vector<ScriptStep> keys;
    } cases[] = {
        {"mode 0 by TAB", {press(keys::right), press(keys::tab)}},
        {"mode 1 by TAB", {press(keys::right), press(keys::tab), press(keys::tab)}},
        {"mode 2 by TAB", {press(keys::right), press(keys::tab), press(keys::tab), press(keys::tab)}},
        {"password dialog", {press('B'), press('a'), press('b')}},
        {"help page", {press(keys::help)}},
        {"data mode 1", {press_shifted('1')}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Scenario grown = with_definitions(definitions, c.keys);
        grown.files["A:\\VEMRO.HLP"] = crlf("HELP LINE ONE\nHELP LINE TWO\n");
        grown.files["A:\\VEMRO_1.DAT"] = crlf("^DEF_START\n/T 0\n/S 1\n^DEF_END\n*Other mode\n>>>\nabout other\n<<<\n");
        // Copied while grown holds just the files and the keys of the case. Copying after the loop
        // below would bring the resizes along.
        Scenario direct = grown;
        direct.rows = 32;
        // Three screens of one run: at 25 rows, grown to 32 and shrunk back. Each wait lets the
        // new layout be drawn before its snapshot.
        for (const ScriptStep& step : {wait_ms(500), snap("25"), resize_terminal(32), wait_ms(500), snap("32"),
                                       resize_terminal(25), wait_ms(500), snap("back"), press(keys::escape)})
            grown.script.push_back(step);
        // The other run gets the same keys but has 32 rows from its start and is never resized.
        for (const ScriptStep& step : {wait_ms(1000), snap("32"), press(keys::escape)}) direct.script.push_back(step);
        const RunResult after_resize = run_scenario(grown), at_new_size = run_scenario(direct);
        // "back" is the last snapshot of its run, so when it is there the earlier ones are too,
        // and the at() calls below cannot throw.
        ASSERT_EQ(after_resize.snapshots.count("back"), 1u) << after_resize.screen.dump();
        ASSERT_EQ(at_new_size.snapshots.count("32"), 1u) << at_new_size.screen.dump();
        const ScreenShot& grown_shot = after_resize.snapshots.at("32");
        const ScreenShot& direct_shot = at_new_size.snapshots.at("32");
        EXPECT_EQ(grown_shot.rows, 32);
        // Compares the screens cell by cell as a whole. On a difference both are printed as
        // readable dumps, which the bare cells would not be.
        EXPECT_TRUE(grown_shot.cells == direct_shot.cells) << "grown:\n"
                                                           << grown_shot.dump() << "at 32 rows:\n"
                                                           << direct_shot.dump();
        // The way there and back must lose nothing: whatever the larger layout moved has to return
        // to its old place.
        EXPECT_TRUE(after_resize.snapshots.at("back").cells == after_resize.snapshots.at("25").cells)
            << after_resize.snapshots.at("back").dump();
    }
}

}  // namespace
