#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "deffile/definition_lines.h"
#include "deffile/definition_reader.h"
#include "deffile/pass_fixture.h"
#include "state/program_state.h"
#include "support/example_files.h"
#include "support/test_machine.h"

namespace {

struct Reader : testing::Test {
    InProcessMachine m;
    // Writes A:\VEMRO.DAT (CR LF line ends) and reads it with option F, so
    // that the definition file itself is read.
    std::int16_t read(const std::string& text, std::vector<std::string> args = {"/F"}) {
        m.write_file("A:\\VEMRO.DAT", crlf(text));
        screen_clear(machine.screen);
        return run_reader_pass(args);
    }
};

// The count of configurations read (which --list goes by) is program state:
// a fresh state has none.
TEST_F(Reader, TheCountReadIsProgramStateThatAResetClears) {
    read(example_definition_file);
    EXPECT_EQ(configurations_read(), 2);
    reset_program_records();
    EXPECT_EQ(configurations_read(), 0);
}

TEST_F(Reader, ExampleFileStateAndList) {
    EXPECT_EQ(read(example_definition_file), 26);
    EXPECT_EQ(settings.auto_run_seconds, 30);
    EXPECT_EQ(settings.free_space_mode, 1);
    EXPECT_EQ(systems.entries[0].line_number, 5);
    EXPECT_EQ(systems.entries[1].line_number, 14);
    for (int slot = 2; slot < slot_total; ++slot) EXPECT_EQ(systems.entries[slot].line_number, 17) << slot;
    EXPECT_EQ(systems.entries[0].boot_drive, 0);
    EXPECT_EQ(systems.entries[1].boot_drive, 1);
    EXPECT_STREQ(systems.entries[0].description, "Standard configuration of drive A:.\n");
    EXPECT_STREQ(systems.entries[1].description, "");
    EXPECT_EQ(systems.entries[0].selectable, 1);
    EXPECT_EQ(systems.entries[1].selectable, 1);
    EXPECT_EQ(systems.entries[2].selectable, 0);

    const ScreenShot screen = m.screen();
    EXPECT_EQ(screen.text(1, 3, 80), list_row("A:MS-DOS standard", "B:Utilities from floppy"));
    for (int row = 4; row <= 15; ++row) {
        const char left = static_cast<char>('A' + 2 * (row - 3));
        EXPECT_EQ(screen.text(1, row, 80), list_row(std::string(1, left) + ":", std::string(1, left + 1) + ":"))
            << "row " << row;
    }
    EXPECT_EQ(screen.attribute_at(3, 3), 14);  // the letter in the mark colour
    EXPECT_EQ(screen.attribute_at(4, 3), 15);  // the ":" and the name normal
    EXPECT_EQ(screen.attribute_at(38, 15), 14);

    // With option N only the configurations read are offered and drawn.
    EXPECT_EQ(read(example_definition_file, {"/F", "/N"}), 2);
    EXPECT_EQ(systems.entries[25].line_number, 17);
    EXPECT_EQ(m.screen().text(1, 3, 80), list_row("A:MS-DOS standard", "B:Utilities from floppy"));
    EXPECT_EQ(m.screen().text(1, 4, 80), std::string(80, ' '));

    // The mark colour comes from the options.
    read(example_definition_file, {"/F", "/M=2"});
    EXPECT_EQ(m.screen().attribute_at(3, 3), 2);
}

TEST_F(Reader, LineKindsByCase) {
    struct Case {
        const char* name;
        std::string lines;  // after a header "*X"
        std::function<void(const SystemEntry&)> check;
    };
    const std::vector<Case> cases = {
        {"$ alone asks the name", "$\n",
         [](const SystemEntry& e) {
             EXPECT_EQ(e.access_kind, 1);
             EXPECT_STREQ(e.password, "");
         }},
        {"$$ with user", "$$pass:Taro\n",
         [](const SystemEntry& e) {
             EXPECT_EQ(e.access_kind, 3);
             EXPECT_STREQ(e.password, "pass\n");
             EXPECT_STREQ(e.default_user, "Taro\n");
         }},
        {"$$ without user", "$$pass\n",
         [](const SystemEntry& e) {
             EXPECT_EQ(e.access_kind, 3);
             EXPECT_STREQ(e.password, "pass\n");
             EXPECT_STREQ(e.default_user, "");
         }},
        {"$ with user", "$pw:Hanako\n",
         [](const SystemEntry& e) {
             EXPECT_EQ(e.access_kind, 2);
             EXPECT_STREQ(e.password, "pw\n");
             EXPECT_STREQ(e.default_user, "Hanako\n");
         }},
        {"later $ wins", "$pw:Hanako\n$other\n",
         [](const SystemEntry& e) {
             EXPECT_EQ(e.access_kind, 2);
             EXPECT_STREQ(e.password, "other\n");
             EXPECT_STREQ(e.default_user, "");
         }},
        {"$ alone keeps the password", "$pw\n$\n",
         [](const SystemEntry& e) {
             EXPECT_EQ(e.access_kind, 1);
             EXPECT_STREQ(e.password, "pw\n");
         }},
        {"long password and user cut to 18", "$1234567890123456789012:ABCDEFGHIJKLMNOPQRSTU\n",
         [](const SystemEntry& e) {
             EXPECT_STREQ(e.password, "123456789012345678\n");
             EXPECT_STREQ(e.default_user, "ABCDEFGHIJKLMNOPQR\n");
         }},
        {"drive &c", "&c\n", [](const SystemEntry& e) { EXPECT_EQ(e.boot_drive, 2); }},
        {"drive &b and &B", "&b\n&B\n", [](const SystemEntry& e) { EXPECT_EQ(e.boot_drive, 1); }},
        {"@RUN= keeps its line end", "@RUN=CHKDSK A:\n",
         [](const SystemEntry& e) { EXPECT_STREQ(e.run_command, "CHKDSK A:\n"); }},
        {"descriptions add up, comments and markers stay out", ">>> first\none\n;hidden\n<<< end\n>>>\ntwo\n<<<\n",
         [](const SystemEntry& e) { EXPECT_STREQ(e.description, "one\ntwo\n"); }},
        {"block without end runs to the end", ">>>\none\n*not a header\n",
         [](const SystemEntry& e) { EXPECT_STREQ(e.description, "one\n*not a header\n*End of File\n"); }},
        {"comments and content have no effect", ";$pw\n$pass\nDEVICE=X.SYS\n#\n@LOAD=X\n",
         [](const SystemEntry& e) {
             EXPECT_EQ(e.access_kind, 2);
             EXPECT_STREQ(e.password, "pass\n");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        read("*X\n" + c.lines + "*End of File\n");
        c.check(systems.entries[0]);
        EXPECT_EQ(systems.entries[1].access_kind, 0);
        EXPECT_STREQ(systems.entries[1].description, "");
    }
}

TEST_F(Reader, ProgramWideLines) {
    read("^EDIT=VZ $D +$L\n^RB=PARK\n*X\n^FUNC=\"ABC\" DIR /W\n*End of File\n");
    EXPECT_STREQ(systems.edit_template, "VZ $D +$L\n");
    EXPECT_STREQ(systems.pre_restart_command, "PARK\n");
    EXPECT_STREQ(systems.key_labels[4], "ABC   ");
    EXPECT_STREQ(systems.function_command, "DIR /W");

    const struct {
        const char* line;
        const char* label;
        const char* command;
    } cases[] = {
        {"^FUNC=\"LONGLABEL\" CMD", "LONGLA", "CMD"},
        {"^FUNC=\"OPEN LABEL", "OPEN L", ""},
        {"^FUNC=\"AB\"", "AB    ", ""},
        {"^FUNC=\"AB\" ", "AB    ", ""},
        {"^FUNC=", "      ", ""},
        {"^FUNC=\"\" X", "      ", "X"},
    };
    for (const auto& c : cases) {
        read(std::string(c.line) + "\n*End of File\n");
        EXPECT_STREQ(systems.key_labels[4], c.label) << c.line;
        EXPECT_STREQ(systems.key_labels[5], " CONF ") << c.line;
        EXPECT_STREQ(systems.function_command, c.command) << c.line;
    }
    // A second line writes its label over the characters of the first and
    // takes the command, or leaves none.
    read("^FUNC=\"ABCDE\" X\n^FUNC=\"Z\" Y\n");
    EXPECT_STREQ(systems.key_labels[4], "ZBCDE ");
    EXPECT_STREQ(systems.function_command, "Y");
    read("^FUNC=\"ABCDE\" X\n^FUNC=\"Z\n");
    EXPECT_STREQ(systems.key_labels[4], "ZBCDE ");
    EXPECT_STREQ(systems.function_command, "");
}

TEST_F(Reader, HeadersAndLineNumbers) {
    const std::string long_line(200, 'x');
    read("free line\n^DEF_START\n^DEF_END\n*\n" + long_line + "\n*Second\n&c\n*End of File\n");
    // A 200-character line counts as two lines.
    EXPECT_EQ(systems.entries[0].line_number, 4);
    EXPECT_EQ(systems.entries[0].selectable, 0);
    EXPECT_EQ(systems.entries[1].line_number, 7);
    EXPECT_EQ(systems.entries[1].boot_drive, 2);
    EXPECT_EQ(systems.entries[2].line_number, 9);
    EXPECT_EQ(m.screen().text(1, 3, 80), list_row("A:", "B:Second"));

    // A header of 140 characters: its rest is a line of its own.
    read("*" + std::string(126, 'n') + "&b\n*Next\n");
    EXPECT_EQ(systems.entries[0].boot_drive, 1);
    EXPECT_EQ(systems.entries[1].line_number, 3);

    // Lines before the first header have no configuration to act on.
    read("$pw\n&B\n@RUN=X\n>>>\ntext\n<<<\n^L=99\n*A\n*End of File\n", {"/F"});
    EXPECT_EQ(systems.entries[0].access_kind, 0);
    EXPECT_EQ(systems.entries[0].boot_drive, run_state.start_drive);
    EXPECT_STREQ(systems.entries[0].description, "");
    EXPECT_EQ(systems.entries[0].line_number, 8);
}

TEST_F(Reader, DescriptionPiecesAndTheCut) {
    // Block lines are read in pieces of 79 characters, each counted.
    const std::string line_100(100, 'd');
    read("*A\n>>>\n" + line_100 + "\n<<<\n*B\n");
    EXPECT_EQ(systems.entries[0].description, line_100 + "\n");
    EXPECT_EQ(systems.entries[1].line_number, 6);

    std::string block;
    for (int i = 0; i < 20; ++i) block += std::string(39, static_cast<char>('a' + i)) + "\n";  // 800 characters
    read("*A\n>>>\n" + block + "<<<\n*End of File\n");
    EXPECT_EQ(std::string(systems.entries[0].description), block.substr(0, 559));
}

TEST_F(Reader, MoreThanTwentySixHeaders) {
    std::string file;
    for (int i = 0; i < 28; ++i)
        file += "*Name" + std::to_string(i) + "\n&" + std::string(1, static_cast<char>('A' + i % 4)) + "\n";
    file += "$pw\n*End of File\n";
    EXPECT_EQ(read(file, {"/F", "/N"}), 26);
    EXPECT_EQ(systems.entries[25].line_number, 51);
    EXPECT_EQ(systems.entries[25].boot_drive, 1);   // its own "&B", not those of the 27th and 28th
    EXPECT_EQ(systems.entries[25].access_kind, 0);  // the "$" belongs to the 28th
    EXPECT_EQ(m.screen().text(38, 15, 10), "Z:Name25  ");
    EXPECT_EQ(m.screen().text(1, 16, 10).find("Name2"), std::string::npos);
}

// Only the exact line "^DEF_START" opens the option block: with a blank or
// more letters behind it, neither the options are read nor the section
// moves; the whole file is the section.
TEST_F(Reader, OnlyTheExactMarkerOpensTheOptionBlock) {
    for (const char* marker : {"^DEF_START ", "^DEF_STARTED", "^DEF_START\t", "^DEF_STARTX"}) {
        SCOPED_TRACE(marker);
        read(std::string(marker) + "\n/T 30\n*Inside\n^DEF_END\n*After\n*End of File\n");
        EXPECT_EQ(settings.auto_run_seconds, 15);
        EXPECT_EQ(systems.entries[0].line_number, 3);
        EXPECT_EQ(systems.entries[1].line_number, 5);
    }
    read("^DEF_START\n/T 30\n*Inside\n^DEF_END\n*After\n*End of File\n");
    EXPECT_EQ(settings.auto_run_seconds, 30);
    EXPECT_EQ(systems.entries[0].line_number, 5);
}

TEST_F(Reader, OptionBlockLayouts) {
    // A blank behind "^DEF_START": the whole file is the section.
    read("^DEF_START \n/T 30\n^DEF_END\n*A\n");
    EXPECT_EQ(settings.auto_run_seconds, 15);
    EXPECT_EQ(systems.entries[0].line_number, 4);
    EXPECT_EQ(systems.entries[0].selectable, 1);

    // "^DEF_FILE=": the section begins on the next line, no options here.
    m.write_file("A:\\OPT.DAT", crlf("^DEF_START\n/T 40\n^DEF_END\n"));
    read("*Before\n^DEF_FILE=OPT.DAT\n*After\n");
    EXPECT_EQ(settings.auto_run_seconds, 40);
    EXPECT_EQ(systems.entries[0].line_number, 3);
    EXPECT_EQ(m.screen().text(1, 3, 10), "  A:After ");

    // No option block: counted from the beginning again. Without
    // "*End of File" the free letters still stand each at its own place.
    read("one\n*A\n");
    EXPECT_EQ(systems.entries[0].line_number, 2);
    EXPECT_EQ(m.screen().text(1, 3, 80), list_row("A:A", "B:"));
    EXPECT_EQ(m.screen().text(1, 15, 80), list_row("Y:", "Z:"));

    // "^L=" is honoured while no fast-start file is written, up to "*End of File".
    read("*A\n^L=40\n*End of File\n^L=50\n", {"/F"});
    EXPECT_EQ(systems.entries[0].line_number, 40);
    EXPECT_EQ(systems.entries[1].line_number, 3);
    read("*A\n^L=40\n*End of File\n", {});
    EXPECT_EQ(systems.entries[0].line_number, 1);
}

TEST_F(Reader, FatalErrors) {
    const struct {
        const char* name;
        bool write;
        std::string text;
        std::string message;
    } cases[] = {
        {"missing file", false, "", "データファイルが見つかりませんでした。(1)"},
        {"option block without end", true, "^DEF_START\n/T 30\n*A\n", "マクロが正しくありません。(7)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Scenario scenario;
        if (c.write) scenario.files["A:\\VEMRO.DAT"] = crlf(c.text);
        const RunResult result = run_scenario(scenario);
        EXPECT_EQ(result.end.how, EndKind::exit);
        EXPECT_EQ(result.end.status, 1);
        EXPECT_EQ(result.standard_error, "\n" + c.message + "\n");
        EXPECT_TRUE(result.screen.function_key_line_shown);
        // A cleared screen with the message on its second row.
        std::string message_row = c.message;
        message_row.resize(80, ' ');
        for (int row = 1; row <= result.screen.rows; ++row)
            EXPECT_EQ(result.screen.text(1, row, 80), row == 2 ? message_row : std::string(80, ' ')) << "row " << row;
        // Nothing half-written is left to be taken as current.
        EXPECT_EQ(result.file("A:\\VEMRO.FST"), "");
    }
}

TEST(DefinitionLines, OddDriveLetters) {
    SystemEntry entry{};
    apply_drive_line(entry, "&\n");
    EXPECT_EQ(entry.boot_drive, '\n' - 'A');
    apply_drive_line(entry, "&z");
    EXPECT_EQ(entry.boot_drive, 25);
}

}  // namespace
