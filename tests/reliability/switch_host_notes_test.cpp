// The English line for the host after a fatal error of a switch, as the real
// binary writes it: on standard error, after the terminal is given back, and
// after the PC-98 message.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "binary_in_pty.h"
#include "support/test_machine.h"

// Leaves a stale VEMRO_A.TMP on a temporary drive A, runs the binary once in a pseudo-terminal,
// and compares where three texts stand in the captured output to prove their order.
TEST(SwitchHostNotes, AFatalErrorOfASwitchIsExplainedAfterTheTerminalIsBack) {
    char pattern[] = "/tmp/vemro-notes.XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string root = pattern;
    const std::string a = root + "/a";
    std::filesystem::create_directories(a);
    auto put = [&](const char* name, const std::string& bytes) {
        std::ofstream(a + "/" + name, std::ios::binary) << bytes;
    };
    put("VEMRO.DAT", crlf("^DEF_START\n/T 0\n^DEF_END\n*A\nFILES=30\n#\n*End of File\n"));
    put("IO.SYS", "");
    put("AUTOEXEC.BAT", crlf("VEMRO\n"));
    // Keeping the user's AUTOEXEC.BAT needs this name; as it is taken, the switch ends with 52
    // instead of replacing the file.
    put("VEMRO_A.TMP", crlf("STALE\n"));

    const BinaryRun run = run_binary_in_pty({}, {"VEMRO_DRIVES=A=" + a});
    EXPECT_EQ(run.status, 1) << run.output;
    const std::string note = "vemro: fatal error 52: A:\\VEMRO_A.TMP (" + a +
                             "/VEMRO_A.TMP): file exists: an earlier switch is still pending; run `vemro --restore` "
                             "to finish it";
    const std::size_t at = run.output.find(note);
    ASSERT_NE(at, std::string::npos) << run.output;
    const std::size_t message = run.output.find(utf8("ファイル名の変更が出来ませんでした。(5)"));
    // The last switch back from the alternate screen counts, so an earlier one cannot satisfy the
    // order check.
    const std::size_t terminal_back = run.output.rfind("\x1b[?1049l");
    ASSERT_NE(message, std::string::npos) << run.output;
    ASSERT_NE(terminal_back, std::string::npos) << run.output;
    EXPECT_LT(terminal_back, message);
    EXPECT_LT(message, at);
    std::ifstream kept(a + "/VEMRO_A.TMP", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), crlf("STALE\n"));
    // A failed ASSERT returns before this line and leaves the tree in /tmp; a failed EXPECT still
    // removes it.
    std::filesystem::remove_all(root);
}
