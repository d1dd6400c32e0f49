// The help viewer: pages, keys, and no help file.
#include "tools/help_viewer.h"
#include "control/program_defaults.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/bounded_text.h"
#include "state/program_state.h"
#include "support/script_player.h"
#include "support/test_machine.h"

namespace {

struct HelpRun {
    int result = -1;  // -1: still waiting for a key when the script ran out
    std::map<std::string, ScreenShot> shots;
    ScreenShot after;
};

std::vector<ScriptStep> operator+(std::vector<ScriptStep> a, const std::vector<ScriptStep>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
std::vector<ScriptStep> idle(const std::string& name) { return {wait_ms(60'000), snap(name)}; }
std::vector<ScriptStep> key(std::uint16_t value) { return {press(value)}; }

HelpRun run_help(const std::string* file, const std::vector<ScriptStep>& keys) {
    HelpRun run;
    InProcessMachine m;
    reset_to_defaults();
    copy_text(paths.help_path, "A:\\VEMRO.HLP");
    if (file) m.write_file("A:\\VEMRO.HLP", *file);
    for (int column = 1; column <= 80; ++column) machine.screen.cells[4][column - 1].code = '#';  // the menu
    script_player.on_snapshot = [&run](const std::string& name) { run.shots[name] = take_screen_shot(); };
    m.keys(keys);
    try {
        run.result = show_help();
    } catch (const ProgramEnd& end) {
        EXPECT_EQ(end.how, EndKind::stalled);
    }
    script_player.on_snapshot = nullptr;
    run.after = m.screen();
    return run;
}

std::string rtrim(std::string text) {
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

TEST(HelpViewer, WithoutHelpFileNothingIsShownAndNoKeyRead) {
    const HelpRun run = run_help(nullptr, {});
    EXPECT_EQ(run.result, 1);
    EXPECT_EQ(run.after.row(5), std::string(80, '#'));
}

TEST(HelpViewer, FileWithoutPageBreaksThenAKey) {
    const std::string file = crlf("first line\nsecond line\n");
    const HelpRun waiting = run_help(&file, {});
    EXPECT_EQ(waiting.result, -1);  // waits for a key at the end
    EXPECT_EQ(rtrim(waiting.after.row(1)), "first line");
    EXPECT_EQ(rtrim(waiting.after.row(2)), "second line");
    EXPECT_EQ(rtrim(waiting.after.row(5)), "");  // the screen was cleared first

    EXPECT_EQ(run_help(&file, key(keys::ch('x'))).result, 0);
    EXPECT_EQ(run_help(&file, key(keys::escape)).result, 0);
}

TEST(HelpViewer, PageBreaks) {
    const std::string pages = crlf("page one\n^P hidden rest\npage two\n^P\n");
    // ESC at the first break ends at once, the second page unseen.
    HelpRun run = run_help(&pages, idle("first") + key(keys::escape));
    EXPECT_EQ(run.result, 0);
    EXPECT_EQ(rtrim(run.shots.at("first").row(1)), "page one");
    EXPECT_EQ(rtrim(run.shots.at("first").row(2)), "");
    EXPECT_EQ(rtrim(run.after.row(1)), "page one");

    // Another key clears the screen and shows the next page; a break as the
    // last line leaves an empty screen that waits for one more key.
    run = run_help(&pages, key('a') + idle("second") + key('b') + idle("empty") + key('c'));
    EXPECT_EQ(run.result, 0);
    EXPECT_EQ(rtrim(run.shots.at("second").row(1)), "page two");
    EXPECT_EQ(rtrim(run.shots.at("second").row(2)), "");
    for (int row = 1; row <= 25; ++row) EXPECT_EQ(rtrim(run.shots.at("empty").row(row)), "") << row;

    run = run_help(&pages, key('a') + key('b'));
    EXPECT_EQ(run.result, -1);
}

TEST(HelpViewer, LowerCaseMarkAndColourSequencesAreText) {
    const std::string file = crlf("^p is text\n\x1b[31mred\x1b[m plain\nＶＥＭＲＯ\n");
    const HelpRun run = run_help(&file, {});
    EXPECT_EQ(rtrim(run.after.row(1)), "^p is text");
    EXPECT_EQ(rtrim(run.after.row(2)), "red plain");
    EXPECT_EQ(run.after.attribute_at(1, 2), 4);
    EXPECT_EQ(run.after.attribute_at(5, 2), 15);
    EXPECT_EQ(rtrim(run.after.row(3)), "ＶＥＭＲＯ");
}

}  // namespace
