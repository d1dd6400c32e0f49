// The name and password dialog, driven in-process with scripted keys.
#include "access/access_dialog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "access/dialog_probe.h"
#include "common/bounded_text.h"
#include "common/colours.h"
#include "control/program_defaults.h"
#include "state/program_state.h"

namespace {

// Scripted keys go through ask_access, and its result, the user name it leaves, its bells, shakes
// and screens are checked. A test makes an InProcessMachine, prepares the entry with set_up_entry,
// changes settings where it needs to, and calls run_dialog, which queues the keys and gathers the
// outcome in a DialogRun. Entries, settings, run state and machine are globals shared by the
// tests, so the entry is prepared anew for each run. A script that runs out while the dialog still
// wants a key is an expected ending, seen as result -1.
constexpr int entry_b = 1;

// One row of the table: the entry's kind, three settings, the keys, and what must come of them.
// Result 0 is access granted, 1 refused after three wrong passwords, 2 cancelled with ESC.
struct DialogCase {
    const char* name;
    int kind;
    // Decides what ESC does on an empty password field: 1 cancels, 2 refuses the key and keeps
    // waiting. At the name ESC cancels in both modes.
    int password_mode;
    // With 0, Return on an empty name is accepted; with 1 the name is asked again.
    int name_required;
    // 0 silences the prompt's bell as well as those for refused keys; the shakes stay.
    int error_bell;
    std::vector<ScriptStep> keys;
    int result;             // -1: the dialog must still be waiting for a key
    // A typed name has no line end, while the default user comes through with the one stored in
    // the entry.
    const char* user_name;  // expected run_state.user_name
    // One for each prompt and one for each refused key. Two wrong passwords and a right one give
    // 3, as the field is prompted three times; a third wrong one shakes but adds no bell.
    int bells;
    int shakes;
};

// The left side is taken by value, so a chain such as wrong + wrong + right leaves the shared
// pieces unchanged for the next rows.
std::vector<ScriptStep> operator+(std::vector<ScriptStep> a, const std::vector<ScriptStep>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
std::vector<ScriptStep> line(const std::string& text) { return type_text(text) + std::vector{press(keys::enter)}; }
std::vector<ScriptStep> key(std::uint16_t value) { return {press(value)}; }

struct DialogRun {
    int result = -1;  // -1: waited for a key after the script ran out
    int shakes = 0;
    std::uint64_t bells = 0;
    std::map<std::string, ScreenShot> shots;
    ScreenShot after;
};

// The reset comes first because an earlier case has written to the same global entries. The stored
// password carries a line end, yet SECRET typed without one must match it.
void set_up_entry(int kind, const char* password = "SECRET\n", const char* default_user = "USER1\n") {
    reset_to_defaults();
    SystemEntry& entry = systems.entries[entry_b];
    entry.access_kind = static_cast<std::int16_t>(kind);
    copy_text(entry.password, password);
    copy_text(entry.default_user, default_user);
}

DialogRun run_dialog(InProcessMachine& m, const std::vector<ScriptStep>& keys) {
    DialogRun run;
    // Must exist while ask_access runs, since the shakes and shots are read from it afterwards.
    DialogProbe probe(7);
    // Bells rung before the dialog opens are left out by taking a difference.
    const std::uint64_t bells_before = machine.screen.bells;
    m.keys(keys);
    try {
        // When the script runs out this throws and the assignment never happens, so result keeps
        // its -1. An end of any other kind fails the expectation in the handler.
        run.result = ask_access(entry_b);
    } catch (const ProgramEnd& end) {
        EXPECT_EQ(end.how, EndKind::stalled);
    }
    run.shakes = probe.shakes;
    run.bells = machine.screen.bells - bells_before;
    run.shots = probe.shots;
    run.after = m.screen();
    return run;
}

// The counts can be worked out row by row. Three Returns on the empty field with two wrong
// passwords between them give one bell for each of the three attempts and one for each Return, 6
// in all, but only 2 shakes.
TEST(AccessDialog, ResultsAndUserNames) {
    const auto right = line("SECRET");
    const auto wrong = line("WRONG");
    const std::vector<DialogCase> cases = {
        // kind 1: the name alone
        {"name typed", 1, 1, 1, 1, line("TARO"), 0, "TARO", 1, 0},
        {"empty name asked again", 1, 1, 1, 1, key(keys::enter) + line("TARO"), 0, "TARO", 2, 0},
        {"empty name accepted with K", 1, 1, 0, 1, key(keys::enter), 0, "", 1, 0},
        {"ESC at the name, mode 1", 1, 1, 1, 1, key(keys::escape), 2, "", 1, 0},
        {"ESC at the name, mode 2", 1, 2, 1, 1, key(keys::escape), 2, "", 1, 0},
        // kind 2: the password alone
        {"right at attempt 1", 2, 1, 1, 1, right, 0, "USER1\n", 1, 0},
        {"right at attempt 2", 2, 1, 1, 1, wrong + right, 0, "USER1\n", 2, 1},
        {"right at attempt 3", 2, 2, 1, 1, wrong + wrong + right, 0, "USER1\n", 3, 2},
        {"three wrong", 2, 1, 1, 1, wrong + wrong + wrong, 1, "", 3, 3},
        {"no fourth attempt", 2, 1, 1, 1, wrong + wrong + wrong + right, 1, "", 3, 3},
        {"case is kept", 2, 1, 1, 1, line("secret") + line("Secret") + line("SECRET"), 0, "USER1\n", 3, 2},
        {"ESC on the empty field, mode 1", 2, 1, 1, 1, key(keys::escape), 2, "", 1, 0},
        {"ESC on the empty field, mode 2", 2, 2, 1, 1, key(keys::escape) + right, 0, "USER1\n", 2, 0},
        {"ESC after typing empties the field", 2, 1, 1, 1, type_text("WRO") + key(keys::escape) + right, 0, "USER1\n",
         1, 0},
        {"a second ESC cancels", 2, 1, 1, 1, type_text("WRO") + key(keys::escape) + key(keys::escape), 2, "", 1, 0},
        {"Return on the empty field uses no attempt", 2, 1, 1, 1,
         key(keys::enter) + wrong + key(keys::enter) + wrong + key(keys::enter) + right, 0, "USER1\n", 6, 2},
        {"backspace on the empty field", 2, 1, 1, 1, key(keys::backspace) + right, 0, "USER1\n", 2, 0},
        {"backspace and left erase", 2, 1, 1, 1,
         type_text("SECRXY") + key(keys::backspace) + key(keys::left) + line("ET"), 0, "USER1\n", 1, 0},
        {"function keys, INS and cursor keys are refused", 2, 1, 1, 1,
         type_text("SEC") + key(keys::f(1)) + key(keys::ins) + key(keys::help) + key(keys::up) + key(keys::down) +
             key(keys::right) + line("RET"),
         0, "USER1\n", 7, 0},
        {"silent with B", 2, 1, 1, 0, key(keys::enter) + key(keys::backspace) + key(keys::f(2)) + wrong + wrong + wrong,
         1, "", 0, 3},
        // kind 3: name, then password
        {"name and password", 3, 1, 1, 1, line("TARO") + right, 0, "TARO", 2, 0},
        {"default user with K", 3, 1, 0, 1, key(keys::enter) + right, 0, "USER1\n", 2, 0},
        {"ESC at the name, kind 3 mode 2", 3, 2, 1, 1, key(keys::escape), 2, "", 1, 0},
        {"ESC at the password keeps the name", 3, 1, 1, 1, line("TARO") + key(keys::escape), 2, "TARO", 2, 0},
        {"refused keeps the name", 3, 2, 1, 1, line("TARO") + wrong + wrong + wrong, 1, "TARO", 4, 3},
        {"mode 2 waits after ESC", 3, 2, 1, 1, line("TARO") + key(keys::escape), -1, "TARO", 3, 0},
    };
    for (const DialogCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new machine for each case: the row with a fourth password leaves keys unread, and they
        // must not reach the next one.
        InProcessMachine m;
        set_up_entry(c.kind);
        // Set after set_up_entry, so that its reset cannot undo them.
        settings.password_mode = static_cast<std::int16_t>(c.password_mode);
        settings.name_required = static_cast<std::int16_t>(c.name_required);
        settings.error_bell = static_cast<std::int16_t>(c.error_bell);
        const DialogRun run = run_dialog(m, c.keys);
        EXPECT_EQ(run.result, c.result);
        EXPECT_STREQ(run_state.user_name, c.user_name);
        EXPECT_EQ(run.bells, static_cast<std::uint64_t>(c.bells));
        EXPECT_EQ(run.shakes, c.shakes);
    }
}

TEST(AccessDialog, WithoutDefaultUserTheNameStaysEmpty) {
    InProcessMachine m;
    set_up_entry(2, "SECRET\n", "");
    EXPECT_EQ(run_dialog(m, line("SECRET")).result, 0);
    EXPECT_STREQ(run_state.user_name, "");
}

TEST(AccessDialog, TwelveCharactersAtMost) {
    {
        InProcessMachine m;
        set_up_entry(2, "ABCDEFGHIJKL\n");
        // The M is refused, so Return submits the twelve characters before it, and they match.
        const DialogRun run = run_dialog(m, line("ABCDEFGHIJKLM"));
        EXPECT_EQ(run.result, 0);
        EXPECT_EQ(run.bells, 2u);  // the prompt and the refused 13th character
    }
    {
        InProcessMachine m;
        set_up_entry(2, "ABCDEFGHIJKLM\n");  // longer than can be typed: never matched
        // One line for each of the three attempts; each is held to twelve characters and so
        // differs from the stored thirteen.
        EXPECT_EQ(run_dialog(m, line("ABCDEFGHIJKLM") + line("ABCDEFGHIJKLM") + line("ABCDEFGHIJKLM")).result, 1);
    }
}

// Both a wrong and the right password have passed through the queue when it is checked, so a key
// that was read must leave zero behind.
TEST(AccessDialog, TypedPasswordLeavesNoCopyInTheKeyQueue) {
    InProcessMachine m;
    set_up_entry(2);
    ASSERT_EQ(run_dialog(m, line("WRONG") + line("SECRET")).result, 0);
    for (const KeyEvent& key : machine.keys) EXPECT_EQ(key.value, 0);
}

// Fills the screen so that the restore on closing shows.
void fill_background() {
    // Rows and columns count from 1 as in the screen shots, the cell array from 0.
    for (int row = 1; row <= 25; ++row)
        for (int column = 1; column <= 80; ++column) machine.screen.cells[row - 1][column - 1].code = '.';
}

TEST(AccessDialog, TextsAtTheirPlacesAndTheMaskedEcho) {
    InProcessMachine m;
    set_up_entry(3);
    settings.cursor_colour = 45;
    fill_background();
    const ScreenShot before = m.screen();
    // The shots are taken halfway through each field, after TAR and after SEC, to catch the echo
    // and the cursor before Return.
    const DialogRun run = run_dialog(m, type_text("TAR") + snap_when_idle("name") + line("O") + type_text("SEC") +
                                            snap_when_idle("password") + line("RET"));
    ASSERT_EQ(run.result, 0);

    const ScreenShot& name = run.shots.at("name");
    // Entry index 1 is shown as a full-width B, which fills columns 39 and 40; the seven
    // characters on each side make up the 16 columns.
    EXPECT_EQ(name.text(32, 9, 16), "Select Ｂ System") << name.dump();
    // The letter alone has the cursor colour; the text around it keeps attribute 15.
    EXPECT_EQ(name.attribute_at(39, 9), colour_attribute(45));
    EXPECT_EQ(name.attribute_at(32, 9), 15);
    EXPECT_EQ(name.text(29, 11, 17), "     Input Please");
    EXPECT_EQ(name.text(29, 13, 13), "N a m e : TAR");
    EXPECT_EQ(name.text(29, 14, 9), "Password:");
    // The label takes ten columns from 29, so input starts at 39 and three characters put the
    // cursor at 42.
    EXPECT_EQ(name.cursor_column, 42);
    EXPECT_EQ(name.cursor_row, 13);
    EXPECT_TRUE(name.cursor_visible);
    EXPECT_EQ(name.text(26, 16, 1), "\x86\x5a");  // the large window's bottom left corner

    const ScreenShot& password = run.shots.at("password");
    EXPECT_EQ(password.text(29, 13, 14), "N a m e : TARO");
    EXPECT_EQ(password.text(29, 14, 24), "Password: XXX           ");
    EXPECT_EQ(password.cursor_column, 42);
    // The mask must be the only echo: the typed letters may not stand anywhere on the screen.
    for (int row = 1; row <= 25; ++row) EXPECT_EQ(password.row(row).find("SEC"), std::string::npos);

    // Closed: the screen is as it was, and the cursor hidden again.
    for (int row = 1; row <= 25; ++row) EXPECT_EQ(run.after.row(row), before.row(row)) << row;
    EXPECT_FALSE(run.after.cursor_visible);
}

// Without a password line the window is one row shorter, and the cursor starts in the first field
// the kind has.
TEST(AccessDialog, WindowAndLabelsByKind) {
    struct Case {
        int kind;
        const char* name_label;      // at (29, 13)
        const char* password_label;  // at (29, 14)
        int bottom_row;
        int cursor_row;
    };
    const Case cases[] = {
        {1, "N a m e : ", "         ", 15, 13},
        {2, "          ", "Password:", 16, 14},
        {3, "N a m e : ", "Password:", 16, 13},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        InProcessMachine m;
        set_up_entry(c.kind);
        fill_background();
        // The script holds a snapshot and no key, so the dialog stalls at its first prompt and the
        // result is -1.
        const DialogRun run = run_dialog(m, snap_when_idle("prompt"));
        EXPECT_EQ(run.result, -1);
        const ScreenShot& prompt = run.shots.at("prompt");
        EXPECT_EQ(prompt.text(32, 9, 16), "Select Ｂ System") << prompt.dump();
        EXPECT_EQ(prompt.text(29, 11, 17), "     Input Please");
        // A label the kind does not use must be blank, not dots: the window covers the background
        // there too.
        EXPECT_EQ(prompt.text(29, 13, 10), c.name_label);
        EXPECT_EQ(prompt.text(29, 14, 9), c.password_label);
        EXPECT_EQ(prompt.text(26, 7, 1), "\x86\x52");
        EXPECT_EQ(prompt.text(26, c.bottom_row, 1), "\x86\x5a");
        // A background dot right below the corner shows that the window ends at this row.
        EXPECT_EQ(prompt.text(26, c.bottom_row + 1, 1), ".");
        EXPECT_EQ(prompt.cursor_column, 39);
        EXPECT_EQ(prompt.cursor_row, c.cursor_row);
        EXPECT_TRUE(prompt.cursor_visible);
    }
}

TEST(AccessDialog, WrongPasswordWipesTheFieldForTheNextAttempt) {
    InProcessMachine m;
    set_up_entry(2);
    // Ten characters are refused and one is typed after them, so anything left of the first
    // attempt would show as more than one X.
    const DialogRun run = run_dialog(m, line("WRONGWRONG") + type_text("S") + snap_when_idle("second"));
    EXPECT_EQ(run.result, -1);
    const ScreenShot& second = run.shots.at("second");
    EXPECT_EQ(second.text(29, 14, 24), "Password: X             ") << second.dump();
    EXPECT_EQ(run.shakes, 1);
}

}  // namespace
