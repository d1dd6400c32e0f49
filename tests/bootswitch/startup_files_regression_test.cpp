// Cases found by fuzzing the start-up file writer.
#include <gtest/gtest.h>

#include <string>

#include "bootswitch/switch_setup.h"
#include "support/test_machine.h"

// An @LOAD line that names a start-up file the switch writes (CONFIG.SYS in
// the CONFIG part, the restart batch in the AUTOEXEC part) reads that file as
// it stood before the switch, since the new texts are written under other
// names until the end: the switch ends, with the previous lines included.
// Reading on as the file grew never ended before.
TEST(WriteStartupFilesRegression, LoadOfAFileTheSwitchWritesReadsThePreviousOne) {
    const struct {
        const char* name;
        std::string definitions;
        const char* file;
        std::string expected;
    } cases[] = {
        {"CONFIG.SYS in the CONFIG part", "*A\nFILES=30\n@LOAD=CONFIG.SYS\nBUFFERS=9\n#\n*End of File\n",
         "A:\\CONFIG.SYS", "FILES=30\nFILES=20\nBUFFERS=9\n"},
        {"the restart batch in the AUTOEXEC part", "*A\n#\n@LOAD=AUTO_RUN.BAT\nECHO A\n*End of File\n",
         "A:\\AUTO_RUN.BAT", batch_head(false, true) + closing_label + "ECHO EARLIER\nECHO A\n\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        InProcessMachine m;
        set_up_pass();
        m.write_file("A:\\VEMRO.DAT", crlf(c.definitions));
        m.write_file("A:\\CONFIG.SYS", crlf("FILES=20\n"));
        m.write_file("A:\\AUTO_RUN.BAT", crlf("ECHO EARLIER\n"));
        choose_drive(0, 0);
        machine.faults.write_limit = 2048;
        const auto end = switch_entry(0);
        EXPECT_FALSE(end) << machine.standard_error_record;
        EXPECT_EQ(m.read_file(c.file), crlf(c.expected));
    }
}
