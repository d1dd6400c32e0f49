// The crash tests' switches exist in the test build only: the product run
// with VEMRO_TEST_KILL_AT, VEMRO_TEST_FAIL_AT and VEMRO_TEST_NO_LINKS set
// does what it does without them, while the test build obeys them.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "binary_in_pty.h"
#include "host/host_run.h"
#include "support/test_machine.h"

namespace {

void put_switch_tree(const DriveTree& tree) {
    tree.write("A:\\VEMRO.DAT", crlf("^DEF_START\n/T 0\n^DEF_END\n*Work\nFILES=30\n#\nECHO WORK\n*End of File\n"));
    tree.write("A:\\IO.SYS", "system");
    tree.write("A:\\AUTOEXEC.BAT", crlf("ECHO USER\n"));
    tree.write("A:\\CONFIG.SYS", crlf("FILES=20\n"));
}

// Gives 0 for a path that can't be read. Two names with the same number on one file system are
// hard links to one file, which comparing bytes couldn't tell from a copy.
ino_t inode_of(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? info.st_ino : 0;
}

struct Outcome {
    BinaryRun run;
    bool switched = false;
    bool kept_by_link = false;  // VEMRO_A.TMP is the user's AUTOEXEC.BAT itself, not a copy
};

// Does one switch on a tree of its own, so no run sees what an earlier one left, and reads the
// result while that tree is still in scope.
Outcome switch_with(const char* binary, const std::string& variable) {
    const DriveTree tree;
    put_switch_tree(tree);
    // Taken before the run: a switch puts another file under this name, and the number would then
    // no longer be the user's file.
    const ino_t autoexec = inode_of(tree.host("A:\\AUTOEXEC.BAT"));
    Outcome o;
    o.run = run_binary_in_pty({}, {"VEMRO_DRIVES=" + tree.drives_variable(), variable}, binary);
    o.switched = tree.read("A:\\VEMRO_A.TMP") == crlf("ECHO USER\n") && tree.exists("A:\\AUTO_RUN.BAT");
    // When VEMRO_A.TMP is absent its number is 0, which doesn't match, so a run that kept nothing
    // reports false.
    o.kept_by_link = inode_of(tree.host("A:\\VEMRO_A.TMP")) == autoexec;
    return o;
}

}  // namespace

TEST(TestBuildSwitches, TheProductIgnoresThemAndTheTestBuildObeysThem) {
    const DriveTree tree;
    put_switch_tree(tree);
    const HostRun plain = run_vemro(tree, {"--list"});
    ASSERT_EQ(plain.status, 0) << plain.err;
    for (const char* variable : {"VEMRO_TEST_KILL_AT", "VEMRO_TEST_FAIL_AT"}) {
        const HostRun with = run_vemro(tree, {"--list"}, {{variable, "1"}});
        EXPECT_EQ(with.status, plain.status) << variable << ": " << with.err;
        EXPECT_EQ(with.out, plain.out) << variable;
        EXPECT_EQ(with.err, plain.err) << variable;
    }

    // A switch: killed, failed or copied in the test build only.
    const Outcome normal = switch_with(VEMRO_BINARY, "VEMRO_UNRELATED=1");
    ASSERT_EQ(normal.run.status, 0) << normal.run.output;
    // Also shows that the temporary directory allows hard links; otherwise kept_by_link below
    // would say nothing about VEMRO_TEST_NO_LINKS.
    ASSERT_TRUE(normal.switched && normal.kept_by_link);
    for (const char* variable : {"VEMRO_TEST_KILL_AT=3", "VEMRO_TEST_FAIL_AT=40", "VEMRO_TEST_NO_LINKS=1"}) {
        const Outcome product = switch_with(VEMRO_BINARY, variable);
        EXPECT_EQ(product.run.status, 0) << variable << "\n" << product.run.output;
        EXPECT_FALSE(product.run.killed) << variable;
        EXPECT_TRUE(product.switched) << variable;
        // The only check here that would notice the product obeying VEMRO_TEST_NO_LINKS, since a
        // switch by copying also ends with 0 and counts as switched.
        EXPECT_TRUE(product.kept_by_link) << variable;
    }
    // The same values as in the loop above, now with the test build: they must take effect here,
    // or the product's indifference would prove nothing.
    const Outcome killed = switch_with(VEMRO_TEST_BUILD_BINARY, "VEMRO_TEST_KILL_AT=3");
    EXPECT_TRUE(killed.run.killed);
    const Outcome failed = switch_with(VEMRO_TEST_BUILD_BINARY, "VEMRO_TEST_FAIL_AT=40");
    EXPECT_EQ(failed.run.status, 1) << failed.run.output;
    EXPECT_FALSE(failed.switched);
    const Outcome copied = switch_with(VEMRO_TEST_BUILD_BINARY, "VEMRO_TEST_NO_LINKS=1");
    EXPECT_EQ(copied.run.status, 0) << copied.run.output;
    // A copy has the user's bytes, so the switch counts as done; only the inode number tells it
    // from a link.
    EXPECT_TRUE(copied.switched);
    EXPECT_FALSE(copied.kept_by_link);
}
