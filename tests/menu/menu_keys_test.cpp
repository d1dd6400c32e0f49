// The menu loop called directly: what each key returns, the moves of the
// highlight, the letters and the free-space modes.
#include "control/options.h"
#include "menu/menu_fixture.h"
#include "platform/console_services.h"

namespace {

// Has to differ from each slot number and each menu_result value, or the end of the program could
// pass for a result of the menu.
constexpr int program_ended = -100;

// Calls the menu without a whole program run around it. run() turns the ProgramEnd exception into
// a return value and keeps it in end_, so one table can hold chosen slots, menu results and
// program ends. Tests with several cases call SetUp() again between them, because the highlight,
// the last key and the settings outlive a call.
class MenuKeysTest : public MenuTest {
protected:
    void SetUp() override {
        // First, because it resets the settings and slots that the lines below change. For the
        // same reason a test sets its own values after calling SetUp().
        MenuTest::SetUp();
        settings.auto_run_seconds = 0;  // no count-down unless a test wants one
        // Only A and B can be chosen; the tests use C as a slot that Return must refuse.
        systems.entries[0].selectable = 1;
        systems.entries[1].selectable = 1;
        copy_text(paths.definition_path, "VEMRO.DAT");
        copy_text(paths.fast_start_path, "VEMRO.FST");
    }

    // Runs menu_loop (or run_menu) on the keys; a program end gives program_ended.
    int run(std::vector<ScriptStep> script, int slot_count = 26, bool through_run_menu = false) {
        // The keys are queued before the menu starts, as the call does not come back until one of
        // them makes it return or ends the program.
        keys(script);
        try {
            const auto count = static_cast<std::int16_t>(slot_count);
            return through_run_menu ? run_menu(count) : menu_loop(count);
        } catch (const ProgramEnd& end) {
            // SetUp() does not clear end_, so its fields tell about the latest run only when that
            // run returned program_ended.
            end_ = end;
            return program_ended;
        }
    }

    // Runs the keys, then takes the screen before ESC ends the program (which
    // clears it).
    ScreenShot screen_after(std::vector<ScriptStep> script, int slot_count = 26) {
        // The short wait lets the menu deal with the keys before the screen is taken. The script
        // handed in must not make the menu return by itself, or ESC is never reached and the check
        // below fails.
        script.insert(script.end(), {wait_ms(50), snap("after"), press(keys::escape)});
        EXPECT_EQ(run(script, slot_count), program_ended);
        return snapshots["after"];
    }

    ProgramEnd end_;
};

// A chosen slot is returned as its number, counted from 0. Keys that must do nothing are followed
// by ESC: had one of them made the loop return, the result would be something other than
// program_ended.
TEST_F(MenuKeysTest, ResultsOfTheKeyTable) {
    const struct {
        const char* what;
        std::vector<ScriptStep> keys;
        int result;
    } cases[] = {
        {"Return on a selectable slot", {press(keys::enter)}, 0},
        {"space on a selectable slot", {press(' ')}, 0},
        {"right then Return", {press(keys::right), press(keys::enter)}, 1},
        {"letter of a selectable slot", {press('B')}, 1},
        {"lower-case letter", {press('b')}, 1},
        {"*", {press('*')}, menu_result::shell},
        {"f8", {press(keys::f(8))}, menu_result::shell},
        {"@", {press('@')}, menu_result::schedule_tool},
        {"f9", {press(keys::f(9))}, menu_result::schedule_tool},
        {"INS", {press(keys::ins)}, menu_result::rebuild},
        {"ESC", {press(keys::escape)}, program_ended},
        {"f10", {press(keys::f(10))}, program_ended},
        {"keys without an action",
         {press(keys::f(2)), press(keys::f(3)), press(keys::f(4)), press(keys::escape)},
         program_ended},
        {"editor keys without a template",
         {press('^'), press('\\'), press(keys::f(6)), press(keys::f(7)), press(keys::escape)},
         program_ended},
        {"f5 without a command", {press(keys::f(5)), press(keys::escape)}, program_ended},
        {"HELP without a help file", {press(keys::help), press(keys::escape)}, program_ended},
        {"Return on a slot that is not selectable",
         {press('C'), press(keys::enter), press(keys::escape)},
         program_ended},
    };
    for (const auto& c : cases) {
        // Each case needs slot 0 highlighted again, since "right" or a letter of an earlier case
        // has moved the highlight.
        SetUp();
        EXPECT_EQ(run(c.keys), c.result) << c.what;
        if (c.result == program_ended) {
            EXPECT_EQ(end_.how, EndKind::exit) << c.what;
            EXPECT_EQ(end_.status, 1) << c.what;
        }
    }
}

TEST_F(MenuKeysTest, EditorAndFunctionKeysWithTheirSettings) {
    const struct {
        const char* what;
        std::vector<ScriptStep> keys;
        int result;
    } cases[] = {
        {"^", {press('^')}, menu_result::edit_options},
        {"f6", {press(keys::f(6))}, menu_result::edit_options},
        {"\\", {press(keys::down), press(keys::right), press('\\')}, menu_result::edit_configuration},
        {"f7", {press(keys::down), press(keys::right), press(keys::f(7))}, menu_result::edit_configuration},
        {"f5", {press(keys::f(5))}, menu_result::function_command},
    };
    for (const auto& c : cases) {
        SetUp();
        // Set after SetUp(), which would empty both texts again. With them the keys that did
        // nothing in the table above give a result.
        copy_text(systems.edit_template, "vi +$L $D\n");
        copy_text(systems.function_command, "date");
        EXPECT_EQ(run(c.keys), c.result) << c.what;
        if (c.result == menu_result::edit_configuration) {
            // Down and right lead from slot 0 over 2 to 3, and the editor must get the entry that
            // is highlighted then.
            EXPECT_EQ(systems.current_entry, 3) << c.what;
        }
    }

    // A refused editing password rebuilds the menu: ESC on the empty field.
    for (const ScriptStep& key : {press('^'), press('\\')}) {
        SetUp();
        copy_text(systems.edit_template, "vi +$L $D\n");
        copy_text(settings.edit_password, "SECRET");
        EXPECT_EQ(run({key, press(keys::escape)}), menu_result::rebuild);
    }
}

TEST_F(MenuKeysTest, HelpWithAHelpFileRebuilds) {
    machine_->write_file("A:\\VEMRO.HLP", crlf("Help text.\n"));
    copy_text(paths.help_path, "VEMRO.HLP");
    // The page stays until a key is pressed; the "x" leaves it, and the menu has to be built again
    // because the page covered it.
    EXPECT_EQ(run({press(keys::help), wait_ms(100), snap("help"), press('x')}), menu_result::rebuild);
    EXPECT_EQ(snapshots["help"].row(1), "Help text." + blanks(70));
}

TEST_F(MenuKeysTest, ShiftWithADigitSwitchesTheDataModeWhenItsFileExists) {
    // Missing file: nothing happens, not even the move of "6".
    EXPECT_EQ(run({press_shifted('6'), press(keys::escape)}), program_ended);
    EXPECT_EQ(menu_state.current_slot, 0);
    EXPECT_STREQ(paths.mode_definition_path, "");

    SetUp();
    machine_->write_file("A:\\VEMRO_6.DAT", crlf("*Six\n*End of File\n"));
    EXPECT_EQ(run({press_shifted('6')}), menu_result::rebuild);
    // The mode file is remembered by its bare name, without the drive.
    EXPECT_STREQ(paths.mode_definition_path, "VEMRO_6.DAT");
    EXPECT_EQ(menu_state.current_slot, 0);
}

TEST_F(MenuKeysTest, ScheduleKeyIsDroppedOutsideCalendarMode) {
    // Goes through run_menu, since the dropping is done there: called directly, menu_loop returns
    // schedule_tool for both keys in the same mode.
    EXPECT_EQ(run({press('@'), press(keys::f(9)), press(keys::escape)}, 26, true), program_ended);

    SetUp();
    settings.free_space_mode = 2;
    EXPECT_EQ(run({press('@')}, 26, true), menu_result::schedule_tool);

    // After the drop the loop starts again with the count-down stopped.
    SetUp();
    settings.auto_run_seconds = 3;
    // Ten seconds are well past the three of the count-down. Were it still running, slot 0 would
    // have been returned before ESC.
    EXPECT_EQ(run({press('@'), wait_ms(10'000), snap("later"), press(keys::escape)}, 26, true), program_ended);
    EXPECT_EQ(snapshots["later"].text(77, 1, 2), "--");
}

// Left and right step by one and wrap around the ends, so a single slot leads to itself. Up and
// down step by two and do not wrap: with 26 slots 23 goes down to 25, but with 25 slots it stays,
// as 25 does not exist. The digits 4, 6, 8 and 2 act as left, right, up and down.
TEST_F(MenuKeysTest, MovesAtTheEndsOfTheList) {
    const struct {
        int slot_count, from;
        std::uint16_t key;
        int to;
    } cases[] = {
        {26, 25, keys::right, 0},  {26, 0, keys::left, 25},   {25, 0, keys::left, 24},   {25, 24, keys::right, 0},
        {26, 24, keys::down, 24},  {26, 23, keys::down, 25},  {25, 23, keys::down, 23},  {25, 22, keys::down, 24},
        {26, 1, keys::up, 1},      {26, 2, keys::up, 0},      {26, 0, keys::up, 0},      {26, 5, keys::ch('6'), 6},
        {26, 5, keys::ch('4'), 4}, {26, 5, keys::ch('2'), 7}, {26, 5, keys::ch('8'), 3}, {1, 0, keys::right, 0},
        {1, 0, keys::left, 0},
    };
    for (const auto& c : cases) {
        SetUp();
        // The start position is put straight into the menu's state. Slot and column belong
        // together and must be set as a pair: column 3 for even slots and 38 for odd ones.
        menu_state.current_slot = static_cast<std::int16_t>(c.from);
        menu_state.current_column = static_cast<std::int16_t>(slot_column(c.from));
        const ScreenShot shot = screen_after({press(c.key)}, c.slot_count);
        const std::string what =
            std::to_string(c.slot_count) + " slots, from " + std::to_string(c.from) + " key " + std::to_string(c.key);
        EXPECT_EQ(menu_state.current_slot, c.to) << what;
        EXPECT_EQ(menu_state.current_column, slot_column(c.to)) << what;
        // Slot 25 is looked for on row 25 / 2 + 3 = 15. The attribute 526 is the highlight and 14
        // the plain mark colour.
        EXPECT_EQ(shot.attribute_at(slot_column(c.to), c.to / 2 + 3), 526) << what;
        EXPECT_EQ(shot.text(slot_column(c.to), c.to / 2 + 3, 1), std::string(1, static_cast<char>('A' + c.to))) << what;
        // When the highlight did not move, the old cell is the new one and keeps the highlight.
        if (c.to != c.from) {
            EXPECT_EQ(shot.attribute_at(slot_column(c.from), c.from / 2 + 3), 14) << what;
        }
    }
}

TEST_F(MenuKeysTest, LettersMoveWithinTheListOnly) {
    // A letter of a slot that is not selectable moves the highlight there.
    ScreenShot shot = screen_after({press('h')});
    EXPECT_EQ(menu_state.current_slot, 7);
    EXPECT_EQ(menu_state.current_column, 38);
    EXPECT_EQ(shot.attribute_at(38, 6), 526);
    EXPECT_EQ(shot.attribute_at(3, 3), 14);

    // Beyond slot_count a letter does nothing.
    SetUp();
    // With 10 slots the list ends at J, slot 9. K is the first letter beyond it and Z is far
    // beyond.
    shot = screen_after({press('Z'), press('k')}, 10);
    EXPECT_EQ(menu_state.current_slot, 0);
    EXPECT_EQ(shot.attribute_at(3, 3), 526);
    // The place where Z would be has the normal attribute, so slots past the end are not drawn
    // either.
    EXPECT_EQ(shot.attribute_at(38, 15), 15);
    // Runs on without SetUp(), from slot 0, and shows that the last letter inside the list still
    // works.
    EXPECT_EQ(run({press('J'), press(keys::escape)}, 10), program_ended);
    EXPECT_EQ(menu_state.current_slot, 9);
}

TEST_F(MenuKeysTest, HighlightAndLastKeyAreKeptAcrossCalls) {
    // Right and down lead from 0 over 1 to 3; INS then leaves the loop with that slot still
    // highlighted.
    EXPECT_EQ(run({press(keys::right), press(keys::down), press(keys::ins)}), menu_result::rebuild);
    EXPECT_EQ(menu_state.last_key, key::ins);
    EXPECT_EQ(menu_state.current_slot, 3);

    // Clears what the first call drew, so that the highlight found below can only come from the
    // second call.
    clear_screen();
    // Although a time is set, the count-down must show as stopped, because the call before ended
    // with a key.
    settings.auto_run_seconds = 15;
    EXPECT_EQ(run({wait_ms(100), snap("again"), press(keys::escape)}), program_ended);
    EXPECT_EQ(snapshots["again"].attribute_at(38, 4), 526);
    EXPECT_EQ(snapshots["again"].text(77, 1, 2), "--");
    EXPECT_EQ(menu_state.last_key, key::escape);
}

TEST_F(MenuKeysTest, ShorterListHighlightsItsLastSlot) {
    // A highlight left over from a longer list. It is brought back to the last slot, 3 - 1 = 2,
    // before any key is read: the script adds none but the closing ESC.
    menu_state.current_slot = 20;
    menu_state.current_column = 3;
    const ScreenShot shot = screen_after({}, 3);
    EXPECT_EQ(menu_state.current_slot, 2);
    EXPECT_EQ(menu_state.current_column, 3);
    EXPECT_EQ(shot.attribute_at(3, 4), 526);
    EXPECT_EQ(shot.attribute_at(3, 13), 15);  // slot 20 is not drawn
}

TEST_F(MenuKeysTest, EmptyListHasNoHighlightAndNoCountDown) {
    settings.auto_run_seconds = 2;
    // The wait is longer than the two seconds set, and neither right nor Return has a slot to act
    // on. Only ESC gets out of the loop.
    EXPECT_EQ(run({wait_ms(5'000), snap("later"), press(keys::right), press(keys::enter), press(keys::escape)}, 0),
              program_ended);
    EXPECT_EQ(snapshots["later"].text(77, 1, 2), "--");
    EXPECT_EQ(snapshots["later"].attribute_at(3, 3), 15);
}

TEST_F(MenuKeysTest, ModeKeyCyclesTheFreeSpace) {
    copy_text(systems.entries[0].description, "Description of A.\n");
    // key_labels[8] is the label of f9, at column 64. It has to appear on entering mode 2 and be
    // blanked again on leaving it.
    copy_text(systems.key_labels[8], "      ");  // as the options leave it outside mode 2
    draw_separator(0);
    draw_function_key_bar();
    // TAB and f1 do the same, and three presses go round once: 0 to 1, 1 to 2 and 2 back to 0,
    // with a screen taken after each.
    const std::vector<ScriptStep> script = {press(keys::tab), wait_ms(50),        snap("1"),        press(keys::f(1)),
                                            wait_ms(50),      snap("2"),          press(keys::tab), wait_ms(50),
                                            snap("0"),        press(keys::escape)};
    EXPECT_EQ(run(script), program_ended);

    const ScreenShot& one = snapshots["1"];
    EXPECT_EQ(one.text(77, 16, 3), "[C]");
    EXPECT_EQ(one.row(17), "Description of A." + blanks(63));
    EXPECT_EQ(one.text(64, 25, 6), blanks(6));

    const ScreenShot& two = snapshots["2"];
    EXPECT_EQ(two.text(77, 16, 3), "[S]");
    EXPECT_EQ(two.text(64, 25, 6), " KALN ");
    // The calendar replaces the description; nothing of the mode before may be left on its first
    // row.
    EXPECT_EQ(two.row(17).find("Description"), std::string::npos);

    const ScreenShot& zero = snapshots["0"];
    EXPECT_EQ(zero.text(77, 16, 3), "[*]");
    EXPECT_EQ(zero.text(64, 25, 6), blanks(6));
    // Mode 0 shows nothing, so all seven rows must have been wiped.
    for (int row = 17; row <= 23; ++row) EXPECT_EQ(zero.row(row), blanks(80)) << row;
    EXPECT_EQ(settings.free_space_mode, 0);
}

}  // namespace

namespace {

// Kept outside the fixture because count_suspend is a plain function without access to it. The
// count therefore outlives a test and has to be set to 0 before use.
int suspends = 0;
void count_suspend() { ++suspends; }

// Ctrl-Z hands the program to the host's job control and the menu goes on
// where it was, its count-down stopped (back in the menu the user decides).
TEST_F(MenuKeysTest, CtrlZSuspendsAndTheMenuGoesOnWithTheCountDownStopped) {
    settings.auto_run_seconds = 15;
    suspends = 0;
    // This is the global machine and not the fixture's machine_. The hook is set after SetUp() has
    // created the machine for this test.
    machine.hooks.suspend = count_suspend;
    // Code 26 is Ctrl-Z. The 20 seconds after it exceed the 15 of the count-down, so one that went
    // on would choose slot 0, and the check in screen_after would fail.
    const ScreenShot shot = screen_after({wait_ms(500), press(keys::ch(26)), wait_ms(20'000)});
    EXPECT_EQ(suspends, 1);
    EXPECT_EQ(shot.text(77, 1, 2), "--") << shot.dump();
    EXPECT_EQ(shot.attribute_at(3, 3), 526);  // A still highlighted, and not chosen
    EXPECT_EQ(end_.status, 1);
}

}  // namespace
