// The editor launch: template expansion and the command for 995 and 996.
#include "tools/editor_launch.h"
#include "control/program_defaults.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "common/bounded_text.h"
#include "platform/console_services.h"
#include "platform/machine.h"
#include "state/program_state.h"
#include "support/test_machine.h"
#include "tools/template_expansion.h"

namespace {

// The limit is the size of the buffer passed in: 128 bytes hold 127 characters and the terminator.
// With the 107-character file, "ED ", 16 dashes and a space make 3 + 16 + 1 + 107 = 127, which
// fits; a 17th dash does not. An expansion that is refused leaves an empty command, not a cut one.
TEST(EditorTemplate, Expansions) {
    const std::string long_file = "A:\\" + std::string(100, 'D') + ".DAT";  // 107 characters
    struct Case {
        const char* name;
        std::string edit_template;
        std::string file;
        bool fits;
        std::string command;
    };
    // In "$$L" the first $ has no L or D after it and stays as text, then "$L" is replaced, so the
    // result is "$42".
    const Case cases[] = {
        {"neither $L nor $D", "VZ.COM\n", "A:\\VEMRO.DAT", true, "VZ.COM"},
        {"line and file", "MIFES +$L $D", "A:\\VEMRO.DAT", true, "MIFES +42 A:\\VEMRO.DAT"},
        {"$D twice", "$D $D", "B:\\X.DAT", true, "B:\\X.DAT B:\\X.DAT"},
        {"trailing $", "ED $D $", "X", true, "ED X $"},
        {"lower case not replaced", "ED $l $d", "X", true, "ED $l $d"},
        {"$ before another character", "ED $$L $X $", "X", true, "ED $42 $X $"},
        {"ends at the first line end", "ED $D\nREST $L", "X", true, "ED X"},
        {"empty template", "", "X", true, ""},
        {"127 characters fit", "ED " + std::string(16, '-') + " $D", long_file, true,
         "ED " + std::string(16, '-') + " " + long_file},
        {"128 characters do not", "ED " + std::string(17, '-') + " $D", long_file, false, ""},
        {"a long line number does not", std::string(126, '-') + "$L", "X", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        char command[128];
        // Filled with a visible character, so that a result left unwritten or badly terminated
        // differs from the expected text.
        std::memset(command, '?', sizeof command);
        EXPECT_EQ(expand_edit_template(c.edit_template.c_str(), "42", c.file.c_str(), command, sizeof command), c.fits);
        EXPECT_EQ(std::string(command), c.command);
    }
}

// The member m is constructed before the constructor body runs, so the settings below are made on
// a machine that is already set up. With run_commands off, the tests read the command lines from
// machine.ran.
struct Launch {
    InProcessMachine m;
    Launch() {
        reset_to_defaults();
        machine.run_commands = false;
        copy_text(systems.edit_template, "EDIT +$L $D\n");
        copy_text(paths.definition_path, "A:\\VEMRO.DAT");
        copy_text(paths.option_path, "A:\\VEMRO.EXE.DAT");
        // The two kinds of line number count differently: 6 here comes out as +7, while an entry's
        // 42 comes out as +42.
        systems.option_block_line = 6;
        systems.entries[2].line_number = 42;
        // Too large for 16 bits, so a narrowed line number would show in the command.
        systems.entries[3].line_number = 100000;
    }
};

// 996 follows current_entry; 995 gives the same command for entries 3 and 2.
TEST(EditorLaunch, LineAndFileForEitherCode) {
    Launch l;
    move_cursor(10, 10);
    put_text("menu");
    systems.current_entry = 2;
    launch_editor(996);
    systems.current_entry = 3;
    launch_editor(996);
    launch_editor(995);
    systems.current_entry = 2;
    launch_editor(995);
    ASSERT_EQ(machine.ran.size(), 4u);
    EXPECT_EQ(machine.ran[0], "EDIT +42 A:\\VEMRO.DAT");
    EXPECT_EQ(machine.ran[1], "EDIT +100000 A:\\VEMRO.DAT");
    EXPECT_EQ(machine.ran[2], "EDIT +7 A:\\VEMRO.EXE.DAT");
    EXPECT_EQ(machine.ran[3], "EDIT +7 A:\\VEMRO.EXE.DAT");
    EXPECT_EQ(l.m.screen().row(10), std::string(80, ' '));  // cleared first
    EXPECT_FALSE(machine.function_key_line_shown);
}

bool shown_while_running = false;
void record_function_key_line() { shown_while_running = machine.function_key_line_shown; }

TEST(EditorLaunch, FunctionKeyLineShownWhileTheEditorRuns) {
    Launch l;
    machine.run_commands = true;
    // The command really runs here; "true" ignores its argument and returns at once.
    copy_text(systems.edit_template, "true $L");
    machine.hooks.hand_over_terminal = record_function_key_line;
    shown_while_running = false;
    launch_editor(995);
    EXPECT_TRUE(shown_while_running);
    EXPECT_FALSE(machine.function_key_line_shown);
}

TEST(EditorLaunch, TooLongExpansionIsRefusedWithAMessage) {
    Launch l;
    // 123 characters of path after the 9 of "EDIT +42 " make 132, over the limit of 127.
    copy_text(paths.definition_path, ("A:\\" + std::string(120, 'D')).c_str());
    systems.current_entry = 2;
    l.m.keys({press('x')});
    launch_editor(996);
    EXPECT_TRUE(machine.ran.empty());
    EXPECT_NE(l.m.screen().row(1).find("エディタ"), std::string::npos) << l.m.screen().dump();
    // The message stays until a key is pressed.
    bool waited = false;
    // The first launch used up the one scripted key, so this one runs out of input while waiting
    // and ends as stalled.
    try {
        launch_editor(996);
    } catch (const ProgramEnd& end) {
        waited = end.how == EndKind::stalled;
    }
    EXPECT_TRUE(waited);
}

}  // namespace
