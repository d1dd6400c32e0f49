// The English lines of the fatal errors at start, from the real binary in a
// terminal: after the terminal is given back and after the program's own
// message, which stays as it is.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "frame/fatal_error.h"
#include "reliability/binary_in_pty.h"
#include "support/test_machine.h"

// Runs the program in a pseudo-terminal once per case, with drive A: mapped to a fresh temporary
// directory, and searches the captured output for the terminal's restore sequence, the fatal error
// message and the explanatory note. Their positions in that one output must rise in this order.
// Each case supplies the definition file, the arguments and the note.
TEST(StartNotes, FatalErrorsAtStartNameTheFileAndWhy) {
    struct NoteCase {
        const char* name;
        std::string definitions;  // "" for no VEMRO.DAT
        std::vector<std::string> args;
        int code;
        std::string note;  // after the drive's directory has been put in for "@"
    };
    const NoteCase cases[] = {
        {"no definition file",
         "",
         {},
         54,
         "vemro: fatal error 54: the definition file A:\\VEMRO.DAT (@/VEMRO.DAT) was looked for: there is no such "
         "file there; drives (from VEMRO_DRIVES): A: the host directory @"},
        {"a data directory that is not there",
         "*A\n#\n*End of File\n",
         {"/D=A:\\DATA\\"},
         54,
         "vemro: fatal error 54: the definition file A:\\DATA\\VEMRO.DAT was looked for: its directory is not there; "
         "drives (from VEMRO_DRIVES): A: the host directory @; data directory (D=): A:\\DATA\\"},
        {"an option block without its end",
         "; options\n^DEF_START\n/T 5\n*A\n#\n*End of File\n",
         {},
         56,
         "vemro: fatal error 56: the option block of A:\\VEMRO.DAT (@/VEMRO.DAT) opened by ^DEF_START at line 2 has no "
         "^DEF_END line (exactly so, nothing after it): the file ends inside the block"},
    };
    for (const NoteCase& c : cases) {
        SCOPED_TRACE(c.name);
        char pattern[] = "/tmp/vemro-start-notes.XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        const std::string a = pattern;
        // Only the first case has no file; the second has a valid one in the root, so its error
        // can come only from the missing DATA directory.
        if (!c.definitions.empty()) std::ofstream(a + "/VEMRO.DAT", std::ios::binary) << crlf(c.definitions);

        const BinaryRun run = run_binary_in_pty(c.args, {"VEMRO_DRIVES=A=" + a});
        EXPECT_EQ(run.status, 1) << run.output;
        std::string note = c.note;
        // The search resumes behind the inserted path, so an "@" within the path itself would not
        // be replaced again.
        for (std::size_t at = note.find('@'); at != std::string::npos; at = note.find('@', at + a.size()))
            note.replace(at, 1, a);
        const std::string message = fatal_error_message(c.code);
        const std::size_t said = run.output.find(utf8(message.substr(1, message.size() - 2)));
        const std::size_t explained = run.output.find(note);
        // The last restore sequence counts, so both texts must follow the final return from the
        // alternate screen.
        const std::size_t terminal_back = run.output.rfind("\x1b[?1049l");
        // npos is the largest size_t, so a missing text could pass the comparisons below; these
        // checks stop first.
        ASSERT_NE(said, std::string::npos) << run.output;
        ASSERT_NE(explained, std::string::npos) << note << "\n" << run.output;
        ASSERT_NE(terminal_back, std::string::npos) << run.output;
        EXPECT_LT(terminal_back, said);
        EXPECT_LT(said, explained);
        std::filesystem::remove_all(a);
    }
}
