// The menu with the scheduler while the drive fails at every file operation
// in turn, fills up, or is write-protected: the menu still comes up with the
// right date, the week view gives up on files it cannot make, and ESC still
// ends the program. Only a definition file that cannot be read is fatal.
#include <gtest/gtest.h>

#include <string>

#include "support/test_machine.h"

namespace {

// On the 28th the week view needs December's file and January's, which it
// creates with the date moved to the 1st of January for a moment.
Scenario scheduler_scenario() {
    Scenario s;
    s.files["A:\\VEMRO.DAT"] = crlf("*Work\nFILES=30\n#\n*End of File\n");
    s.files["A:\\HOLIDAY.DAT"] = crlf("12257Christmas\n01011New Year\n");
    s.args = {"/T=0", "/S=2"};
    s.start = DosDateTime{1992, 12, 28, 1, 9, 0, 0, 0};
    s.script = {wait_ms(100), snap("menu"), press(keys::escape)};
    return s;
}

const char* const clock_on_the_28th = "12月28日(月)  午前 9時 0分";
const char* const no_definitions = "\nデータファイルが見つかりませんでした。(1)\n";

void expect_menu(const RunResult& r, const std::string& label) {
    ASSERT_FALSE(r.crashed) << label << ": signal " << r.signal;
    EXPECT_EQ(r.end.how, EndKind::exit) << label << " ended " << static_cast<int>(r.end.how);
    EXPECT_EQ(r.end.status, 1) << label;
    EXPECT_EQ(r.standard_error, "") << label;
    ASSERT_TRUE(r.snapshots.count("menu")) << label;
    const ScreenShot& menu = r.snapshots.at("menu");
    EXPECT_EQ(menu.text(3, 3, 6), "A:Work") << label;
    EXPECT_EQ(menu.text(47, 1, 26), clock_on_the_28th) << label << ": the date was not set back";
    EXPECT_EQ(menu.text(3, 17, 2), "日") << label;
    EXPECT_EQ(menu.text(27, 17, 6), "28(月)") << label << "\n" << menu.dump();
}

// A schedule file the program made is whole (a line for each of the 31 days)
// or not there: a cut one would stand as the month's file for good.
void expect_whole_or_missing(const RunResult& r, const std::string& label) {
    for (const char* path : {"A:\\VEMS1992.12", "A:\\VEMS1993.1"}) {
        if (!r.exists(path)) continue;
        const std::string bytes = r.file(path);
        std::size_t lines = 0;
        for (std::size_t at = bytes.find("\r\n"); at != std::string::npos; at = bytes.find("\r\n", at + 2)) ++lines;
        EXPECT_EQ(lines, 31u) << label << ": " << path;
        EXPECT_TRUE(bytes.size() >= 2 && bytes.substr(bytes.size() - 2) == "\r\n") << label << ": " << path;
    }
}

}  // namespace

TEST(SchedulerUnderFaults, EveryFailingFileOperationStillGivesTheMenu) {
    Scenario clean = scheduler_scenario();
    clean.trace_file_operations = true;
    const RunResult reference = run_scenario(clean);
    expect_menu(reference, "undisturbed");
    EXPECT_TRUE(reference.exists("A:\\VEMS1992.12"));
    EXPECT_TRUE(reference.exists("A:\\VEMS1993.1"));

    long n = 1;
    for (;; ++n) {
        Scenario s = scheduler_scenario();
        s.faults.fail_at = n;
        const RunResult r = run_scenario(s);
        ASSERT_FALSE(r.crashed) << n;
        if (r.file_operations < n) break;
        const std::string op = reference.file_trace[static_cast<std::size_t>(n - 1)];
        const std::string label = "operation " + std::to_string(n) + " (" + op + ")";
        if (op == "read VEMRO.DAT") {  // the reader's, beside the option reader's A:\VEMRO.DAT
            EXPECT_EQ(r.end.how, EndKind::exit) << label;
            EXPECT_EQ(r.standard_error, no_definitions) << label;
            continue;
        }
        expect_menu(r, label);
        expect_whole_or_missing(r, label);
        EXPECT_EQ(r.file("A:\\HOLIDAY.DAT"), clean.files.at("A:\\HOLIDAY.DAT")) << label;
    }
    EXPECT_EQ(static_cast<std::size_t>(n - 1), reference.file_trace.size());
    std::printf("[ fault points ] scheduler start: %ld tried\n", n - 1);
}

TEST(SchedulerUnderFaults, FullOrWriteProtectedDriveStillGivesTheMenu) {
    for (long limit : {0L, 1L, 40L, 200L, 700L, 1000L}) {
        Scenario s = scheduler_scenario();
        s.faults.write_limit = limit;
        const RunResult r = run_scenario(s);
        const std::string label = "disk space " + std::to_string(limit);
        expect_menu(r, label);
        expect_whole_or_missing(r, label);
    }
    Scenario s = scheduler_scenario();
    s.read_only_drives = {'A'};
    const RunResult r = run_scenario(s);
    expect_menu(r, "write-protected");
    EXPECT_FALSE(r.exists("A:\\VEMS1992.12"));
    EXPECT_FALSE(r.exists("A:\\VEMS1993.1"));
}
