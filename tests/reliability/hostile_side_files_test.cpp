// Hostile files beside the definition file: HOLIDAY.DAT and the month's
// schedule file under the scheduler, the help file, and the files named by
// @LOAD lines. The menu still draws within its rows, the switch still
// completes, and nothing crashes or hangs.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "support/test_machine.h"

namespace {

std::string noise(std::size_t size, std::uint32_t seed) {
    std::string bytes(size, '\0');
    for (char& c : bytes) {
        seed = seed * 1664525u + 1013904223u;
        c = static_cast<char>(seed >> 24);
    }
    return bytes;
}

std::string lines_of(int count, const std::string& line) {
    std::string text;
    for (int i = 0; i < count; ++i) text += line + "\r\n";
    return text;
}

// Shift-JIS "あ" repeated: a lead byte falls on every even byte position.
std::string wide_text(std::size_t characters) {
    std::string text;
    for (std::size_t i = 0; i < characters; ++i) text += "\x82\xa0";
    return text;
}

const std::string definitions = crlf("*Work\nFILES=30\n#\n*End of File\n");

Scenario scheduler_scenario() {
    Scenario s;
    s.files["A:\\VEMRO.DAT"] = definitions;
    s.args = {"/T=0", "/S=2"};
    s.script = {wait_ms(100), snap("menu"), press(keys::escape)};
    return s;
}

// Every day number of December 1992 (the 1st a Tuesday) in its own cell of
// the calendar, whatever marks and texts the files hold.
std::string misplaced_days(const ScreenShot& s) {
    std::string wrong;
    for (int day = 1; day <= 31; ++day) {
        const int cell = 2 + day - 1;
        const std::string number = (day < 10 ? " " : "") + std::to_string(day);
        if (s.text(3 + 3 * (cell % 7), 18 + cell / 7, 2) != number) wrong += std::to_string(day) + " ";
    }
    return wrong;
}

}  // namespace

TEST(HostileSideFiles, SchedulerFilesNeverBreakTheMenu) {
    const RunResult clean = run_scenario(scheduler_scenario());
    ASSERT_TRUE(clean.snapshots.count("menu"));
    const ScreenShot& reference = clean.snapshots.at("menu");
    ASSERT_EQ(misplaced_days(reference), "");

    struct Case {
        const char* name;
        const char* path;
        std::string bytes;
    };
    const std::string x(1, 'x');
    const Case cases[] = {
        {"binary holidays", "A:\\HOLIDAY.DAT", noise(64 * 1024, 5u)},
        {"long holiday names cut in a character", "A:\\HOLIDAY.DAT", lines_of(60, "12057" + wide_text(150))},
        {"holiday lines too short for their fields", "A:\\HOLIDAY.DAT", crlf("1\n\n12\n120\n1205\n12057\n")},
        {"binary schedule", "A:\\VEMS1992.12", noise(64 * 1024, 6u)},
        {"schedule lines of 300 bytes and 500 lines", "A:\\VEMS1992.12",
         [] {
             std::string text;
             for (int day = 1; day <= 500; ++day)
                 text += (day < 10 ? "0" : "") + std::to_string(day % 100) + "7*" + wide_text(149) + "x\r\n";
             return text;
         }()},
        {"schedule lines with NUL bytes and no columns", "A:\\VEMS1992.12",
         std::string("01\0 text\r\n0\r\n\r\n05", 17) + std::string("9\0\0\0\r\n", 6) + lines_of(30, "067")},
    };
    for (const Case& c : cases) {
        Scenario s = scheduler_scenario();
        s.files[c.path] = c.bytes;
        const RunResult r = run_scenario(s);
        ASSERT_FALSE(r.crashed) << c.name << ": signal " << r.signal;
        EXPECT_EQ(r.end.how, EndKind::exit) << c.name;
        EXPECT_EQ(r.end.status, 1) << c.name;
        ASSERT_TRUE(r.snapshots.count("menu")) << c.name;
        const ScreenShot& menu = r.snapshots.at("menu");
        // The frame around the free space stands; the calendar keeps its
        // cells; the week view starts at today.
        for (int row : {1, 3, 16, 24, 25}) EXPECT_EQ(menu.row(row), reference.row(row)) << c.name << " row " << row;
        EXPECT_EQ(misplaced_days(menu), "") << c.name << "\n" << menu.dump();
        EXPECT_EQ(menu.text(27, 17, 6), " 5(土)") << c.name;
        EXPECT_EQ(r.file(c.path), c.bytes) << c.name << ": a file the user wrote is left as it was";
    }
}

TEST(HostileSideFiles, BinaryHelpFileIsShownAndLeft) {
    Scenario s;
    s.files["A:\\VEMRO.DAT"] = definitions;
    s.files["A:\\VEMRO.HLP"] = noise(32 * 1024, 9u) + "\r\n" + std::string(10000, 'h');
    s.args = {"/T=0"};
    // One key closes the viewer, on a page or at the end; ESC then leaves the menu.
    s.script = {press(keys::help), wait_ms(100), press(keys::escape), wait_ms(100), snap("back"), press(keys::escape)};
    const RunResult r = run_scenario(s);
    ASSERT_FALSE(r.crashed) << r.signal;
    EXPECT_EQ(r.end.how, EndKind::exit) << static_cast<int>(r.end.how);
    EXPECT_EQ(r.end.status, 1);
    ASSERT_TRUE(r.snapshots.count("back"));
    EXPECT_EQ(r.snapshots.at("back").text(3, 3, 6), "A:Work") << r.snapshots.at("back").dump();
}

TEST(HostileSideFiles, LoadFilesOfAnyContentAreCopiedInPieces) {
    struct Case {
        const char* name;
        std::string bytes;
        std::string copied;  // what CONFIG.SYS holds of it
    };
    const std::string line255(255, 'a'), line256(256, 'b'), huge(4 * 1024 * 1024, 'c');
    const Case cases[] = {
        {"lines of 255 and 256 characters", crlf(line255 + "\n" + line256 + "\n"),
         crlf(line255 + "\n" + line256 + "\n")},
        {"a 4 MB line without a line end", huge, huge},
        {"a Ctrl-Z ends the file", crlf("A=1\n") + "\x1a" + "B=2\r\n", crlf("A=1\n")},
        {"binary", noise(64 * 1024, 11u), ""},
    };
    for (const Case& c : cases) {
        Scenario s;
        s.files["A:\\VEMRO.DAT"] = crlf("*Work\n@LOAD=PART.SYS\n#\n*End of File\n");
        s.files["A:\\PART.SYS"] = c.bytes;
        s.files["A:\\IO.SYS"] = "system";
        s.script = {press('A')};
        const RunResult r = run_scenario(s);
        ASSERT_FALSE(r.crashed) << c.name << ": signal " << r.signal;
        EXPECT_EQ(r.end.how, EndKind::reset) << c.name;
        const std::string config = r.file("A:\\CONFIG.SYS");
        if (!c.copied.empty()) {
            EXPECT_EQ(config, c.copied) << c.name;
        } else {
            // Whatever binary holds, nothing more than its bytes up to a Ctrl-Z
            // arrives, a line end written as CR LF.
            const std::string upto = c.bytes.substr(0, c.bytes.find('\x1a'));
            std::size_t line_feeds = 0;
            for (char ch : upto) line_feeds += ch == '\n';
            EXPECT_LE(config.size(), upto.size() + line_feeds) << c.name;
        }
        EXPECT_EQ(r.file("A:\\PART.SYS"), c.bytes) << c.name;
    }
}
