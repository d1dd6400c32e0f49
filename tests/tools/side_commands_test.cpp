// The shell escape and the function-key command, run from the menu
// in-process: what the screen shows while the child program runs, and the
// menu that comes back afterwards.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "control/main_driver.h"
#include "platform/machine.h"
#include "support/script_player.h"
#include "support/test_machine.h"

namespace {

// Kept at file scope because the hook takes no arguments. A later child overwrites the screen of
// an earlier one, so after two children this is the second one's.
ScreenShot while_running;
int children = 0;
void capture_hand_over() {
    while_running = take_screen_shot();
    ++children;
}

struct MenuRun {
    ProgramEnd end;
    std::map<std::string, ScreenShot> shots;
};

// The caller owns the machine, so machine.ran can still be read after the run. The definitions and
// hooks must be in place before vemro_main starts; its end arrives as a thrown ProgramEnd, which
// is kept in the result.
MenuRun run_menu_in_process(InProcessMachine& m, const std::string& definitions, const std::vector<ScriptStep>& keys) {
    MenuRun run;
    m.write_file("A:\\VEMRO.DAT", crlf(definitions));
    machine.run_commands = true;
    machine.hooks.hand_over_terminal = capture_hand_over;
    children = 0;
    script_player.on_snapshot = [&run](const std::string& name) { run.shots[name] = take_screen_shot(); };
    m.keys(keys);
    // A writable copy, since argv needs char pointers; it must outlive the call to vemro_main.
    std::string program = machine.program_path;
    char* argv[] = {program.data(), nullptr};
    try {
        vemro_main(1, argv);
    } catch (const ProgramEnd& end) {
        run.end = end;
    }
    // The callback refers to the local run, so it must be removed before this function returns.
    script_player.on_snapshot = nullptr;
    return run;
}

const char* const menu_file = "^DEF_START\n/T 0\n^DEF_END\n^FUNC=\" TEST \" exit 3\n*Open\n*End of File\n";

TEST(SideCommands, ShellShowsHowToComeBackAndTheMenuReturns) {
    InProcessMachine m;
    const char* shell = std::getenv("SHELL");
    // Copied before SHELL is changed, because setenv may invalidate the pointer that getenv
    // returned.
    const std::string saved_shell = shell ? shell : "";
    ::setenv("SHELL", "/bin/true", 1);
    const MenuRun run =
        run_menu_in_process(m, menu_file, {press('*'), wait_ms(60'000), snap("menu"), press(keys::f(10))});
    // A variable that was not set is removed again, as an empty SHELL would not be the same state
    // for later tests.
    if (shell)
        ::setenv("SHELL", saved_shell.c_str(), 1);
    else
        ::unsetenv("SHELL");

    EXPECT_EQ(run.end.how, EndKind::exit);
    // The record holds the word "command", not the path of the shell taken from SHELL.
    ASSERT_EQ(machine.ran, std::vector<std::string>{"command"});
    EXPECT_EQ(children, 1);
    EXPECT_EQ(while_running.row(1).rfind("戻るときは EXIT と入力してください.", 0), 0u) << while_running.dump();
    EXPECT_EQ(while_running.row(2), std::string(80, ' '));
    // The message is in row 1 and row 2 stays blank, so the shell's own output begins in row 3.
    EXPECT_EQ(while_running.cursor_row, 3);
    EXPECT_EQ(while_running.cursor_column, 1);
    EXPECT_TRUE(while_running.function_key_line_shown);
    EXPECT_TRUE(while_running.cursor_visible);
    const ScreenShot& menu = run.shots.at("menu");
    EXPECT_NE(menu.row(3).find("A:Open"), std::string::npos) << menu.dump();
    EXPECT_FALSE(menu.function_key_line_shown);
    EXPECT_FALSE(menu.cursor_visible);
}

TEST(SideCommands, FunctionKeyRunsTheCommandOnAClearedScreenAndAFailureLeavesTheMenuWorking) {
    InProcessMachine m;
    // The key is pressed twice: the second "exit 3" can only be recorded if the menu still takes
    // keys after the first one failed.
    const MenuRun run = run_menu_in_process(
        m, menu_file,
        {press(keys::f(5)), wait_ms(60'000), snap("menu"), press(keys::f(5)), wait_ms(60'000), press(keys::f(10))});
    EXPECT_EQ(run.end.how, EndKind::exit);
    // The program's own status is 1; the child's 3 is not passed on.
    EXPECT_EQ(run.end.status, 1);
    ASSERT_EQ(machine.ran, (std::vector<std::string>{"exit 3", "exit 3"}));
    EXPECT_EQ(children, 2);
    // Row 25 is left out because the function key line is shown while the command runs.
    for (int row = 1; row <= 24; ++row) EXPECT_EQ(while_running.row(row), std::string(80, ' ')) << row;
    EXPECT_TRUE(while_running.function_key_line_shown);
    EXPECT_TRUE(while_running.cursor_visible);
    const ScreenShot& menu = run.shots.at("menu");
    EXPECT_NE(menu.row(3).find("A:Open"), std::string::npos) << menu.dump();
    EXPECT_NE(menu.row(25).find("TEST"), std::string::npos) << menu.dump();
}

}  // namespace
