/*
 * Runs switches that must succeed and compares the files they leave with expected texts, written
 * with plain newlines and passed through crlf. One test spells out nearly every byte for a sample
 * definition file; the other walks a table of SwitchCase rows, whose expected texts are assembled
 * from batch_head, hand_over, listing_title and closing_label. For each run the order is
 * set_up_pass, then settings, then the files, then choose_drive and switch_entry. Both tests hand
 * their results to expect_files, which looks at the named files and no others.
 */
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>

#include "bootswitch/switch_setup.h"
#include "support/test_machine.h"

namespace {

const std::string old_autoexec = "VEMRO\nDIR\n";
const std::string old_config = "FILES=20\nDEVICE=A:\\OLD.SYS\n";

// Traced through a switch to entry 0: FILES and BUFFERS go to CONFIG.SYS and the ; line is
// dropped. After the # line, PROMPT is copied to the restart batch, @echo off arrives there as
// @ECHO OFF, and &A ends the part, so nothing of the second entry is used.
const std::string example_definitions =
    "*MS-DOS standard\n"
    "FILES=30\n"
    "; a comment\n"
    "BUFFERS=20\n"
    "#\n"
    "PROMPT $P$G\n"
    "@echo off\n"
    "&A\n"
    "*Utilities from floppy\n"
    "*End of File\n";

using Files = std::map<std::string, std::optional<std::string>>;  // nullopt: absent

// Checks every named file byte for byte (CR LF line ends).
void expect_files(const InProcessMachine& m, const Files& expected, const std::string& label) {
    // A file that is not named goes unnoticed, so a row that cares about a stray file must list it
    // with nullopt. An empty string is a different claim: the file exists and has no bytes, as
    // CONFIG.SYS does after an empty CONFIG part.
    for (const auto& [path, text] : expected) {
        SCOPED_TRACE(label + ": " + path);
        EXPECT_EQ(file_present(m, path), text.has_value());
        if (text) {
            EXPECT_EQ(m.read_file(path), crlf(*text));
        }
    }
}

TEST(WriteStartupFiles, TheExampleByteForByteWithAndWithoutListing) {
    for (bool listing : {false, true}) {
        InProcessMachine m;
        set_up_pass();
        // Has to follow set_up_pass, which prepares the settings for the run; the bit is added so
        // that other flags stay as they are.
        if (listing) settings.file_flags |= list_config;
        m.write_file("A:\\VEMRO.DAT", crlf(example_definitions));
        m.write_file("A:\\AUTOEXEC.BAT", crlf(old_autoexec));
        m.write_file("A:\\CONFIG.SYS", crlf(old_config));
        choose_drive(0, 0);

        ASSERT_FALSE(switch_entry(0)) << machine.standard_error_record;

        // Each CONFIG line is listed behind a colon, which makes it a label that the batch
        // interpreter passes over instead of running.
        const std::string listed = listing ? listing_title + ":FILES=30\n:BUFFERS=20\n" : "";
        // The batch is written out here without batch_head or hand_over, so a mistake in those
        // helpers cannot hide. ESC M moves the cursor up a line and ESC [2K erases it, which wipes
        // the echoed ECHO OFF. Both DEL lines must come before the REN lines, since REN does not
        // replace an existing file. In the C++ literal, M and [ are not hex digits, so each \x1b
        // escape ends where it should.
        expect_files(m,
                     {{"A:\\CONFIG.SYS", "FILES=30\nBUFFERS=20\n"},
                      {"A:\\AUTOEXEC.BAT", "ECHO OFF\nECHO \x1bM\x1b[2K\nAUTO_RUN.BAT\n"},
                      {"A:\\AUTO_RUN.BAT",
                       ":======  VEMRO ReStartUp BAT  ======:\nECHO OFF\nECHO \x1bM\x1b[2K\n"
                       "DEL AUTOEXEC.BAT\nDEL CONFIG.SYS\n"
                       "REN VEMRO_A.TMP AUTOEXEC.BAT\nREN VEMRO_C.TMP CONFIG.SYS\nECHO ON\n" +
                           listed + ":===================================:\nPROMPT $P$G\n@ECHO OFF\n\n"},
                      {"A:\\VEMRO_A.TMP", old_autoexec},
                      {"A:\\VEMRO_C.TMP", old_config}},
                     listing ? "with listing" : "without listing");
    }
}

// Rows are positional aggregates: the fields with defaults can be left off from the end, but a row
// that sets a late one must spell out those before it. The data directory row therefore repeats 0,
// 0, false and "" first.
struct SwitchCase {
    const char* name;
    std::string definitions;
    std::map<std::string, std::string> files;  // besides the definition file
    Files expected;
    // Counts the * headers from 0, so 1 selects *Second in two_entries. A number beyond the last
    // entry, such as 5, runs to the end of the file and gives an empty CONFIG.SYS and a batch
    // without entry lines.
    int entry = 0;
    int drive = 0;
    bool listing = false;
    // Becomes the last line of the restart batch. The default leaves that line empty, which is why
    // so many expected batches end in two newlines.
    const char* end_command = "";
    // When set, the definition file and the restart batch both live there, and AUTOEXEC.BAT must
    // call the batch by its full path.
    const char* data_dir = "";
};

const std::map<std::string, std::string> both_present = {{"A:\\AUTOEXEC.BAT", old_autoexec},
                                                         {"A:\\CONFIG.SYS", old_config}};

// Entry 0 gives FILES=10 and ECHO FIRST, entry 1 gives FILES=40 and ECHO SECOND. Neither the &A
// nor the $PASS line may reach a written file.
const std::string two_entries =
    "*First\nFILES=10\n#\nECHO FIRST\n&A\n"
    "*Second\nFILES=40\n#\nECHO SECOND\n$PASS\n"
    "*End of File\n";

// The flags of batch_head say whether AUTOEXEC.BAT and CONFIG.SYS existed before, in that order.
// Line lengths need care: definitions are read in pieces of up to 127 characters, and each piece
// is judged by its first character. After 127 C's the # therefore starts a new piece and separates
// the parts, and the C's reach CONFIG.SYS without a line end. Loaded files are read in pieces of
// 255: 300 L's are listed as :255 L's and :45 L's, yet stay one line in CONFIG.SYS. A loaded file
// without a final newline runs into the next line, giving DEVICE=X.SYSBREAK=ON.
std::vector<SwitchCase> switch_cases() {
    // The batch is called by its bare name when it lies in the root of the boot drive, so the same
    // text serves A: and B:.
    const std::string ao = hand_over("AUTO_RUN.BAT");
    return {
        {"AUTOEXEC.BAT missing",
         two_entries,
         {{"A:\\CONFIG.SYS", old_config}},
         {{"A:\\AUTO_RUN.BAT", batch_head(false, true) + closing_label + "ECHO SECOND\n\n"},
          {"A:\\CONFIG.SYS", "FILES=40\n"},
          {"A:\\AUTOEXEC.BAT", ao},
          {"A:\\VEMRO_A.TMP", std::nullopt},
          {"A:\\VEMRO_C.TMP", old_config}},
         1},
        {"CONFIG.SYS missing",
         two_entries,
         {{"A:\\AUTOEXEC.BAT", old_autoexec}},
         {{"A:\\AUTO_RUN.BAT", batch_head(true, false) + closing_label + "ECHO FIRST\n\n"},
          {"A:\\VEMRO_A.TMP", old_autoexec},
          {"A:\\VEMRO_C.TMP", std::nullopt}}},
        {"both missing",
         two_entries,
         {},
         {{"A:\\AUTO_RUN.BAT", batch_head(false, false) + closing_label + "ECHO FIRST\n\n"},
          {"A:\\CONFIG.SYS", "FILES=10\n"},
          {"A:\\AUTOEXEC.BAT", ao},
          {"A:\\VEMRO_A.TMP", std::nullopt},
          {"A:\\VEMRO_C.TMP", std::nullopt}}},
        {"@LOAD in the CONFIG part, listed as labels",
         "*A\nFILES=30\n@load= \\dev\\drv.sys\nBREAK=ON\n#\n*End of File\n",
         {{"A:\\DEV\\DRV.SYS", "; kept\n@LOAD=NOT.SYS\n#kept\nDEVICE=X.SYS"}},
         {{"A:\\CONFIG.SYS", "FILES=30\n; kept\n@LOAD=NOT.SYS\n#kept\nDEVICE=X.SYSBREAK=ON\n"},
          {"A:\\AUTO_RUN.BAT", batch_head(false, false) + listing_title +
                                   ":FILES=30\n:; kept\n:@LOAD=NOT.SYS\n:#kept\n:DEVICE=X.SYS:BREAK=ON\n" +
                                   closing_label + "\n"}},
         0,
         0,
         true},
        {"@LOAD in the CONFIG part without listing, other @ lines dropped",
         "*A\n@LOAD=DRV.SYS\n@echo off\n@RUN=X\n#\n*End of File\n",
         {{"A:\\DRV.SYS", "DEVICE=D.SYS\n"}},
         {{"A:\\CONFIG.SYS", "DEVICE=D.SYS\n"}, {"A:\\AUTO_RUN.BAT", batch_head(false, false) + closing_label + "\n"}}},
        {"@LOAD in the AUTOEXEC part, upper-cased name and other @ lines",
         "*A\n#\nECHO 1\n@load=sub\\run.bat\n@set x=y\nECHO 2\n&A\n*End of File\n",
         {{"A:\\SUB\\RUN.BAT", "; copied\nECHO R\n"}},
         {{"A:\\AUTO_RUN.BAT",
           batch_head(false, false) + closing_label + "ECHO 1\n; copied\nECHO R\n@SET X=Y\nECHO 2\n\n"}}},
        {"separator #@ECHO OFF",
         "*A\nFILES=1\n#@echo off\nECHO 1\n*End of File\n",
         {},
         {{"A:\\AUTO_RUN.BAT", batch_head(false, false) + closing_label + "@ECHO OFF\nECHO 1\n\n"}}},
        {"separator #@LOAD",
         "*A\n#@load=sep.bat\nECHO 1\n*End of File\n",
         {{"A:\\SEP.BAT", "ECHO S\n"}},
         {{"A:\\AUTO_RUN.BAT", batch_head(false, false) + closing_label + "ECHO S\nECHO 1\n\n"}}},
        {"separator with text but no @ adds nothing",
         "*A\n# AUTOEXEC\nECHO 1\n*End of File\n",
         {},
         {{"A:\\AUTO_RUN.BAT", batch_head(false, false) + closing_label + "ECHO 1\n\n"}}},
        {"; lines in both parts",
         "*A\n;c\nFILES=1\n#\n;a\nECHO 1\n;b\n*End of File\n",
         {},
         {{"A:\\CONFIG.SYS", "FILES=1\n"},
          {"A:\\AUTO_RUN.BAT", batch_head(false, false) + closing_label + "ECHO 1\n\n"}}},
        {">>> block ends the AUTOEXEC part",
         "*A\n#\nECHO 1\n>>>\nabout A\n&B\n<<<\nECHO LATE\n*B\n#\nECHO B\n*End of File\n",
         {},
         {{"A:\\AUTO_RUN.BAT", batch_head(false, false) + closing_label + "ECHO 1\n\n"}}},
        // The parts go by the lines' first characters, whatever description
        // blocks the list reads: a ">>>" line of the CONFIG part is a CONFIG
        // line, and the "#", "&" and "<<<" lines after it act as in any
        // CONFIG or AUTOEXEC part.
        {"# inside a >>> block of the CONFIG part",
         "*A\n>>>\n#\n<<<\nECHO X\n*End of File\n",
         {},
         {{"A:\\CONFIG.SYS", ">>>\n"},
          {"A:\\AUTO_RUN.BAT", batch_head(false, false) + closing_label + "<<<\nECHO X\n\n"}}},
        {"& and #@ inside a >>> block of the CONFIG part",
         "*A\nFILES=1\n>>>\n&B\nabout\n#@echo off\n<<<\nECHO X\n&A\nECHO NOT\n*End of File\n",
         {},
         {{"A:\\CONFIG.SYS", "FILES=1\n>>>\n&B\nabout\n"},
          {"A:\\AUTO_RUN.BAT", batch_head(false, false) + closing_label + "@ECHO OFF\n<<<\nECHO X\n\n"}}},
        {">>> without <<< in the CONFIG part",
         "*A\nFILES=1\n>>>\nabout\n#\nECHO X\n*B\n#\nECHO B\n*End of File\n",
         {},
         {{"A:\\CONFIG.SYS", "FILES=1\n>>>\nabout\n"},
          {"A:\\AUTO_RUN.BAT", batch_head(false, false) + closing_label + "ECHO X\n\n"}}},
        {"a * line inside a block opened in the CONFIG part ends the AUTOEXEC part",
         "*A\n>>>\n#\nECHO 1\n*note\nECHO 2\n<<<\n*End of File\n",
         {},
         {{"A:\\CONFIG.SYS", ">>>\n"}, {"A:\\AUTO_RUN.BAT", batch_head(false, false) + closing_label + "ECHO 1\n\n"}}},
        {">>> without <<< in the AUTOEXEC part",
         "*A\n#\nECHO 1\n>>>\nabout\n*B\n#\nECHO B\n*End of File\n",
         {},
         {{"A:\\AUTO_RUN.BAT", batch_head(false, false) + closing_label + "ECHO 1\n\n"}}},
        {"program-wide lines among the CONFIG and the AUTOEXEC lines",
         "*A\n^EDIT=VI $D\n#\n^RB=PARK\n^FUNC=X\n*End of File\n",
         {},
         {{"A:\\CONFIG.SYS", "^EDIT=VI $D\n"},
          {"A:\\AUTO_RUN.BAT", batch_head(false, false) + closing_label + "^RB=PARK\n^FUNC=X\n\n"}}},
        {"empty CONFIG part",
         "*A\n#\nECHO 1\n*End of File\n",
         both_present,
         {{"A:\\CONFIG.SYS", ""}, {"A:\\VEMRO_C.TMP", old_config}}},
        {"another boot drive",
         two_entries,
         {{"B:\\AUTOEXEC.BAT", old_autoexec}, {"B:\\CONFIG.SYS", old_config}, {"A:\\AUTOEXEC.BAT", "MINE\n"}},
         {{"B:\\AUTO_RUN.BAT", batch_head(true, true) + closing_label + "ECHO SECOND\n\n"},
          {"B:\\CONFIG.SYS", "FILES=40\n"},
          {"B:\\AUTOEXEC.BAT", ao},
          {"B:\\VEMRO_A.TMP", old_autoexec},
          {"B:\\VEMRO_C.TMP", old_config},
          {"A:\\AUTOEXEC.BAT", "MINE\n"},
          {"A:\\AUTO_RUN.BAT", std::nullopt}},
         1,
         1},
        {"data directory",
         two_entries,
         both_present,
         {{"A:\\VEMRO\\AUTO_RUN.BAT", batch_head(true, true) + closing_label + "ECHO FIRST\n\n"},
          {"A:\\AUTOEXEC.BAT", hand_over("A:\\VEMRO\\AUTO_RUN.BAT")},
          {"A:\\CONFIG.SYS", "FILES=10\n"},
          {"A:\\AUTO_RUN.BAT", std::nullopt}},
         0,
         0,
         false,
         "",
         "A:\\VEMRO\\"},
        {"end command",
         two_entries,
         {},
         {{"A:\\AUTO_RUN.BAT", batch_head(false, false) + closing_label + "ECHO FIRST\nMENU.BAT /Q\n"}},
         0,
         0,
         false,
         "MENU.BAT /Q"},
        {"a piece beyond 127 characters is a line of its own",
         "*A\n" + std::string(127, 'C') + "#\n" + std::string(127, 'E') + "&X\nECHO NOT\n*End of File\n",
         {},
         {{"A:\\CONFIG.SYS", std::string(127, 'C')},
          {"A:\\AUTO_RUN.BAT", batch_head(false, false) + closing_label + std::string(127, 'E') + "\n"}}},
        {"@LOAD lines of 255 characters",
         "*A\n@LOAD=LONG.SYS\n#\n*End of File\n",
         {{"A:\\LONG.SYS", std::string(300, 'L') + "\n"}},
         {{"A:\\CONFIG.SYS", std::string(300, 'L') + "\n"},
          {"A:\\AUTO_RUN.BAT", batch_head(false, false) + listing_title + ":" + std::string(255, 'L') + ":" +
                                   std::string(45, 'L') + "\n" + closing_label + "\n"}},
         0,
         0,
         true},
        // The end of the file ends every part.
        {"file ends before the header",
         two_entries,
         both_present,
         {{"A:\\CONFIG.SYS", ""},
          {"A:\\AUTO_RUN.BAT", batch_head(true, true) + closing_label + "\n"},
          {"A:\\AUTOEXEC.BAT", ao}},
         5},
        {"file ends inside the CONFIG part",
         "*A\nFILES=1\nBUFFERS=2",
         {},
         {{"A:\\CONFIG.SYS", "FILES=1\nBUFFERS=2"},
          {"A:\\AUTO_RUN.BAT", batch_head(false, false) + closing_label + "\n"}}},
        {"file ends inside the AUTOEXEC part",
         "*A\n#\nECHO 1\nECHO 2\n",
         {},
         {{"A:\\AUTO_RUN.BAT", batch_head(false, false) + closing_label + "ECHO 1\nECHO 2\n\n"}}},
        {"file ends inside a >>> block",
         "*A\n#\nECHO 1\n>>>\nabout\n",
         {},
         {{"A:\\AUTO_RUN.BAT", batch_head(false, false) + closing_label + "ECHO 1\n\n"}}},
    };
}

TEST(WriteStartupFiles, FilesOfEachCase) {
    for (const SwitchCase& c : switch_cases()) {
        SCOPED_TRACE(c.name);
        InProcessMachine m;
        // Comes first because it fills paths, from which the definition file's place is read below
        // when a data directory is given.
        set_up_pass(c.data_dir);
        if (c.listing) settings.file_flags |= list_config;
        copy_text(settings.end_command, c.end_command);
        m.write_file(std::string(c.data_dir).empty() ? "A:\\VEMRO.DAT" : paths.definition_path, crlf(c.definitions));
        // IO.SYS is the MS-DOS system file; B: is given one before choose_drive selects it for the
        // switch.
        if (c.drive == 1) m.write_file("B:\\IO.SYS", "");
        for (const auto& [path, text] : c.files) m.write_file(path, crlf(text));
        choose_drive(c.entry, c.drive);

        const auto end = switch_entry(c.entry);
        // ASSERT_ leaves the whole test, so the rows after a failed switch are not run. Wrong file
        // contents are reported through EXPECT_ and let the remaining rows go on.
        ASSERT_FALSE(end) << machine.standard_error_record;
        expect_files(m, c.expected, c.name);
        // Choosing another drive must also move the restart batch path there. The literal names
        // B:, so a row may use 0 or 1 as its drive; another number would need its own expected
        // path here.
        if (c.drive != 0) {
            EXPECT_STREQ(paths.restart_batch_path, "B:\\AUTO_RUN.BAT");
        }
    }
}

}  // namespace
