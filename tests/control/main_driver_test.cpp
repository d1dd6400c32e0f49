/*
 * Checks that a start with shift held ends with status 1 and one line on standard error, running
 * no program.
 */
#include <gtest/gtest.h>

#include "support/test_machine.h"

namespace {

const std::string example_definitions = crlf(
    "*MS-DOS standard\n"
    "FILES=30\n"
    "#\n"
    "PROMPT $P$G\n"
    "&A\n"
    "*End of File\n");

}  // namespace

TEST(MainDriver, ShiftAtStartSkipsTheProgram) {
    Scenario s;
    // With a definition file in place, the missing menu comes from shift and not from a failed
    // read.
    s.files["A:\\VEMRO.DAT"] = example_definitions;
    s.shift_at_start = true;
    const RunResult r = run_scenario(s);
    ASSERT_FALSE(r.crashed);
    EXPECT_EQ(r.end.how, EndKind::exit);
    EXPECT_EQ(r.end.status, 1);
    EXPECT_EQ(r.standard_error, "VEMRO Pass...\n");
    // Only the console's echo of standard error; no menu was drawn.
    EXPECT_EQ(r.screen.row(1), "VEMRO Pass..." + std::string(67, ' '));
    for (int row = 2; row <= 25; ++row) EXPECT_EQ(r.screen.row(row), std::string(80, ' ')) << row;
    EXPECT_TRUE(r.ran.empty());
}
