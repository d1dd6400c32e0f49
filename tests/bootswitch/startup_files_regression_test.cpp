// Cases found by fuzzing the start-up file writer.
#include <gtest/gtest.h>

#include <string>

#include "bootswitch/switch_setup.h"
#include "support/test_machine.h"

// An @LOAD line that names the file being written (the new CONFIG.SYS in the
// CONFIG part, the restart batch in the AUTOEXEC part) reads what that file
// held when it was opened: the switch ends and the lines written before the
// @LOAD line stand twice. Reading on as the file grew never ended (here the
// disk limit ends it with a failure instead).
TEST(WriteStartupFilesRegression, LoadOfTheFileBeingWrittenEnds) {
    const struct {
        const char* name;
        std::string definitions;
        const char* file;
        std::string expected;
    } cases[] = {
        {"CONFIG.SYS in the CONFIG part", "*A\nFILES=30\n@LOAD=CONFIG.SYS\nBUFFERS=9\n#\n*End of File\n",
         "A:\\CONFIG.SYS", "FILES=30\nFILES=30\nBUFFERS=9\n"},
        {"the restart batch in the AUTOEXEC part", "*A\n#\n@LOAD=AUTO_RUN.BAT\nECHO A\n*End of File\n",
         "A:\\AUTO_RUN.BAT",
         batch_head(false, false) + closing_label + batch_head(false, false) + closing_label + "ECHO A\n\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        InProcessMachine m;
        set_up_pass();
        m.write_file("A:\\VEMRO.DAT", crlf(c.definitions));
        choose_drive(0, 0);
        machine.faults.write_limit = 2048;
        const auto end = switch_entry(0);
        EXPECT_FALSE(end) << machine.standard_error_record;
        EXPECT_EQ(m.read_file(c.file), crlf(c.expected));
    }
}
