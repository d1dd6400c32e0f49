// The slot on the screen is the section written: "*" lines where the reader
// passes over them (free lines, the option block and its neighbours, a
// "^DEF_FILE=" file, description blocks) are no headers for the switch either.
#include <gtest/gtest.h>

#include <string>

#include "support/test_machine.h"

namespace {

// The parts are named after their section, so a file written from the wrong one shows at once.
const std::string alpha_and_beta =
    "*Alpha\nA_CONFIG\n#\nA_AUTO\n&A\n"
    "*Beta\nB_CONFIG\n#\nB_AUTO\n&A\n"
    "*End of File\n";

// What precedes this label belongs to the restart batch itself; the configuration's AUTOEXEC lines
// follow it.
const std::string closing_label = crlf(":===================================:\n");

// One letter ties the three results together: the slot's text, CONFIG.SYS and the batch must all
// come from the same section. If the menu and the switch counted headers differently, the screen
// could be right and the files wrong.
struct SectionCase {
    const char* what;
    std::string definitions;
    char letter;
    std::string shown;     // the slot's text on the screen, from its letter on
    std::string config;    // CONFIG.SYS
    std::string autoexec;  // the restart batch after its closing label
};

TEST(SectionOfTheSlotShown, StarLinesThatAreNoHeaders) {
    // Where a star line is no header, Beta keeps the letter B; where it is one, as with Lead, the
    // later sections move on by a letter and B is Alpha. In the case of the long line, 79 letters
    // fill the first piece, so the star opens the second piece and looks like the start of a line,
    // yet it is still inside the block.
    const SectionCase cases[] = {
        {"banner among the free lines", "**** boot menu ****\n^DEF_START\n/T 0\n^DEF_END\n" + alpha_and_beta, 'B',
         "B:Beta", "B_CONFIG\n", "B_AUTO\n"},
        {"stars before and inside the option block",
         "*banner\n^DEF_START\n*star in the block\n/T 0\n^DEF_END\n" + alpha_and_beta, 'A', "A:Alpha", "A_CONFIG\n",
         "A_AUTO\n"},
        {"a star right behind the option block is the first header",
         "^DEF_START\n/T 0\n^DEF_END\n*Lead\nL_CONFIG\n#\n" + alpha_and_beta, 'B', "B:Alpha", "A_CONFIG\n", "A_AUTO\n"},
        {"banner before a redirection", "* free star\n^DEF_FILE=OTHER.DAT\n" + alpha_and_beta, 'B', "B:Beta",
         "B_CONFIG\n", "B_AUTO\n"},
        {"star in a description block behind the AUTOEXEC part",
         "^DEF_START\n^DEF_END\n*Alpha\nA_CONFIG\n#\nA_AUTO\n&A\n>>>\n*** note ***\n<<<\n"
         "*Beta\nB_CONFIG\n#\nB_AUTO\n*End of File\n",
         'B', "B:Beta", "B_CONFIG\n", "B_AUTO\n"},
        {"star in a description block among the CONFIG lines",
         "*Alpha\n>>>\n*starred description\n<<<\nA_CONFIG\n#\nA_AUTO\n"
         "*Beta\nB_CONFIG\n#\nB_AUTO\n*End of File\n",
         'B', "B:Beta", "B_CONFIG\n", "B_AUTO\n"},
        {"the description block's lines in the CONFIG part stay CONFIG lines",
         "*Alpha\n>>>\n*starred description\n<<<\nA_CONFIG\n#\nA_AUTO\n*End of File\n", 'A', "A:Alpha",
         ">>>\n*starred description\n<<<\nA_CONFIG\n", "A_AUTO\n"},
        {"a long description line read in pieces of 79",
         "*Alpha\n#\nA_AUTO\n>>>\n" + std::string(79, 'd') +
             "*not a header, the second piece of a block line\n<<<\n*Beta\nB_CONFIG\n#\nB_AUTO\n*End of File\n",
         'B', "B:Beta", "B_CONFIG\n", "B_AUTO\n"},
        {"a configuration without a separator ends at the next header",
         "*Alpha\nA_CONFIG\n*Beta\nB_CONFIG\n#\nB_AUTO\n*End of File\n", 'A', "A:Alpha", "A_CONFIG\n", ""},
        {"a configuration after the end line takes the next letter",
         "*Alpha\nA_CONFIG\n#\n*End of File\n*Late\nL_CONFIG\n#\nL_AUTO\n", 'B', "B:Late", "L_CONFIG\n", "L_AUTO\n"},
        {"without an option block a star at the top is a header", "** banner\n" + alpha_and_beta, 'B', "B:Alpha",
         "A_CONFIG\n", "A_AUTO\n"},
    };
    for (const SectionCase& c : cases) {
        Scenario s;
        s.files["A:\\VEMRO.DAT"] = crlf(c.definitions);
        s.files["A:\\IO.SYS"] = "";
        s.files["A:\\AUTOEXEC.BAT"] = crlf("VEMRO\n");
        s.args = {"/T=0"};
        s.run_commands = false;
        // The menu is captured before the key is pressed, so the slot's text is what a user would
        // choose by.
        s.script = {wait_ms(500), snap("menu"), press(c.letter), wait_ms(3000)};
        const RunResult r = run_scenario(s);
        ASSERT_FALSE(r.crashed) << c.what;
        // Stops here because at("menu") would throw without the snapshot.
        ASSERT_EQ(r.snapshots.count("menu"), 1u) << c.what;
        const int slot = c.letter - 'A';
        // Slots run in two columns, even ones from column 3 and odd ones from column 38, with a
        // new row after two. B is slot 1: column 38, row 3.
        EXPECT_EQ(r.snapshots.at("menu").text(slot % 2 == 0 ? 3 : 38, 3 + slot / 2, static_cast<int>(c.shown.size())),
                  c.shown)
            << c.what;
        EXPECT_EQ(r.end.how, EndKind::reset) << c.what << "\n" << r.screen.dump();
        EXPECT_EQ(r.file("A:\\CONFIG.SYS"), crlf(c.config)) << c.what;
        const std::string batch = r.file("A:\\AUTO_RUN.BAT");
        const std::size_t label = batch.find(closing_label);
        // Without the label, the sum below would wrap round and compare an arbitrary part of the
        // batch.
        ASSERT_NE(label, std::string::npos) << c.what;
        // Compared to the very end, so lines of a following section would show. A blank line
        // closes the batch, even when the configuration has no AUTOEXEC lines.
        EXPECT_EQ(batch.substr(label + closing_label.size()), crlf(c.autoexec + "\n")) << c.what;
    }
}

}  // namespace
