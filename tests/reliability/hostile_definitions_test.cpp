// Hostile definition files: binary noise, huge and boundary-length lines,
// cut Shift-JIS characters, NUL bytes, too many headers, an overlong
// password. Each run gives its list or a clear fatal message, never
// with a crash, a hang or a field written past; and the fast-start file that
// the first pass writes gives the second pass the same list.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "support/test_machine.h"

namespace {

// Deterministic noise: every byte value except those in `without`.
std::string noise(std::size_t size, std::uint32_t seed, const std::string& without = "") {
    std::string bytes;
    bytes.reserve(size);
    while (bytes.size() < size) {
        seed = seed * 1664525u + 1013904223u;
        const char c = static_cast<char>(seed >> 24);
        if (without.find(c) == std::string::npos) bytes.push_back(c);
    }
    return bytes;
}

// Headers whose names are binary: anything but line ends, Ctrl-Z and NUL.
std::string binary_headers(int count) {
    std::string text;
    for (int i = 0; i < count; ++i)
        text += "*" +
                noise(1 + static_cast<std::size_t>(i * 7 % 120), 77u + static_cast<std::uint32_t>(i),
                      std::string("\r\n\x1a\0", 4)) +
                "\r\n#\r\n";
    return text + "*End of File\r\n";
}

std::string repeated(char c, std::size_t n) { return std::string(n, c); }

struct Case {
    const char* name;
    std::string definitions;
    int slots;  // configurations read, with /N the slot count of the menu
};

std::vector<Case> hostile_cases() {
    const std::string lead = "\x82";  // a Shift-JIS lead byte without its trail byte
    const std::string nul(1, '\0');
    return {
        {"binary noise without headers", noise(64 * 1024, 1u, "*"), 0},
        {"binary noise with Ctrl-Z and escapes", "*First\r\n#\r\n" + noise(64 * 1024, 2u, "*"), 1},
        {"binary header names", binary_headers(30), 26},
        {"a 10 MB line", "*Huge " + repeated('x', 10 * 1024 * 1024) + "\r\n#\r\n*Second\r\n#\r\n*End of File\r\n", 2},
        {"a header of 127 characters", "*" + repeated('a', 126) + "\r\n#\r\n*Next\r\n#\r\n*End of File\r\n", 2},
        {"a header of 128 characters", "*" + repeated('a', 127) + "\r\n#\r\n*Next\r\n#\r\n*End of File\r\n", 2},
        // The second 127-character piece of this line begins with "*": a header of its own.
        {"a line of 255 characters", "*" + repeated('a', 126) + "*" + repeated('b', 127) + "\r\n#\r\n*End of File\r\n",
         2},
        {"protection, drive and command lines of 127, 128 and 255 characters",
         "*One\r\n#\r\n$" + repeated('p', 126) + "\r\n&" + repeated('b', 127) + "\r\n@RUN=" + repeated('r', 250) +
             "\r\n>>>\r\n" + repeated('d', 127) + "\r\n" + repeated('e', 255) +
             "\r\n<<<\r\n*Two\r\n#\r\n*End of File\r\n",
         2},
        {"lead bytes at the ends of fields",
         "^FUNC=\"ab" + lead + "\" run" + lead + "\r\n^EDIT=edit " + lead + "\r\n*Name" + lead + "\r\n#\r\n$pw" + lead +
             ":user" + lead + "\r\n&" + lead + "\r\n>>>\r\n" + repeated('d', 78) + lead + "\r\n<<<\r\n*" +
             repeated('n', 125) + "\x82\xa0" + "tail\r\n#\r\n*" + lead + "\r\n#\r\n*End of File\r\n",
         3},
        {"NUL bytes",
         "*Na" + nul + "me\r\n#\r\n$se" + nul + "cret\r\n@RUN=cmd" + nul + "\r\n&B" + nul + "\r\n" + nul +
             "*Not a header\r\n*Two\r\n#\r\n>>>" + nul + "\r\ntext" + nul + "\r\nmore\r\n<<<\r\n*End of File\r\n",
         2},
        {"200 headers",
         [] {
             std::string text;
             for (int i = 1; i <= 200; ++i) text += "*Config " + std::to_string(i) + "\r\n#\r\n";
             return text + "*End of File\r\n";
         }(),
         26},
        {"a password of 40 characters",
         "*Locked\r\n#\r\n$" + repeated('k', 40) + ":" + repeated('u', 40) + "\r\n$$" + repeated('q', 40) +
             "\r\n*End of File\r\n",
         1},
    };
}

constexpr int highlighted = 526;

int slot_column(int slot) { return slot % 2 == 0 ? 3 : 38; }
int slot_row(int slot) { return 3 + slot / 2; }

// The configuration list: rows 3 to 15.
std::string list_rows(const ScreenShot& s) {
    std::string rows;
    for (int row = 3; row <= 15; ++row) rows += s.row(row) + "\n";
    return rows;
}

}  // namespace

TEST(HostileDefinitions, EveryFileGivesItsListAndTheSameListFromTheFastStartFile) {
    for (const Case& c : hostile_cases()) {
        Scenario s;
        s.files["A:\\VEMRO.DAT"] = c.definitions;
        s.args = {"/T=0", "/N"};
        s.script = {press(keys::left), wait_ms(100),        snap("moved"),      press(keys::ins),
                    wait_ms(100),      snap("second pass"), press(keys::escape)};
        const RunResult r = run_scenario(s);
        ASSERT_FALSE(r.crashed) << c.name << ": signal " << r.signal;
        EXPECT_EQ(r.end.how, EndKind::exit) << c.name << " ended " << static_cast<int>(r.end.how);
        EXPECT_EQ(r.end.status, 1) << c.name;
        EXPECT_EQ(r.standard_error, "") << c.name;
        ASSERT_TRUE(r.snapshots.count("second pass")) << c.name;

        // The slot count: the letters of the slots read, left from slot 0
        // reaching the last of them, and nothing where the next would stand.
        const ScreenShot& moved = r.snapshots.at("moved");
        for (int slot = 0; slot < c.slots; ++slot)
            EXPECT_EQ(moved.text(slot_column(slot), slot_row(slot), 1), std::string(1, static_cast<char>('A' + slot)))
                << c.name << ": slot " << slot << "\n"
                << moved.dump();
        if (c.slots > 0) {
            EXPECT_EQ(moved.attribute_at(slot_column(c.slots - 1), slot_row(c.slots - 1)), highlighted) << c.name;
            if (c.slots > 1) {
                EXPECT_NE(moved.attribute_at(3, 3), highlighted) << c.name;
            }
        } else {
            EXPECT_EQ(moved.text(3, 3, 2), "  ") << c.name;
        }
        EXPECT_NE(r.file("A:\\VEMRO.FST"), "") << c.name;
        EXPECT_EQ(list_rows(r.snapshots.at("second pass")), list_rows(moved)) << c.name << "\nfirst:\n"
                                                                              << moved.dump() << "second:\n"
                                                                              << r.snapshots.at("second pass").dump();
    }
}

TEST(HostileDefinitions, BrokenOptionBlocksAndMissingFilesEndWithTheirFatalMessage) {
    struct Fatal {
        const char* name;
        std::map<std::string, std::string> files;
        const char* message;
    };
    const Fatal cases[] = {
        {"an option block without its end, then noise",
         {{"A:\\VEMRO.DAT", "^DEF_START\r\n" + noise(256 * 1024, 3u)}},
         "\nマクロが正しくありません。(7)\n"},
        {"no definition file", {{"A:\\OTHER.DAT", "*A\r\n"}}, "\nデータファイルが見つかりませんでした。(1)\n"},
    };
    for (const Fatal& c : cases) {
        Scenario s;
        s.files = c.files;
        s.script = {press(keys::escape)};
        const RunResult r = run_scenario(s);
        ASSERT_FALSE(r.crashed) << c.name;
        EXPECT_EQ(r.end.how, EndKind::exit) << c.name;
        EXPECT_EQ(r.end.status, 1) << c.name;
        EXPECT_EQ(r.standard_error, c.message) << c.name;
    }
}

TEST(HostileDefinitions, TenMegabyteConfigLineIsCopiedWhole) {
    const std::string huge = repeated('x', 10 * 1024 * 1024);
    Scenario s;
    s.files["A:\\VEMRO.DAT"] = crlf("*Huge\n") + huge + crlf("\n#\nPROMPT $P$G\n*End of File\n");
    s.files["A:\\IO.SYS"] = "system";
    s.script = {press('A')};
    const RunResult r = run_scenario(s);
    ASSERT_FALSE(r.crashed) << r.signal;
    EXPECT_EQ(r.end.how, EndKind::reset);
    // Read and written in 127-character pieces, the line arrives unchanged.
    EXPECT_EQ(r.file("A:\\CONFIG.SYS"), huge + "\r\n");
    EXPECT_NE(r.file("A:\\AUTO_RUN.BAT").find(crlf(":===================================:\nPROMPT $P$G\n")),
              std::string::npos);
}

TEST(HostileDefinitions, OverlongPasswordNeverWritesPastTheInputField) {
    Scenario s;
    s.files["A:\\VEMRO.DAT"] = crlf("*Locked\n#\n$" + repeated('k', 40) + ":" + repeated('u', 40) + "\n*End of File\n");
    s.files["A:\\IO.SYS"] = "system";
    s.args = {"/T=0"};
    s.script = {press('A')};
    for (const ScriptStep& step : type_text(repeated('k', 40))) s.script.push_back(step);
    for (const ScriptStep& step : {wait_ms(100), snap("typed"), press(keys::enter), wait_ms(2000), press(keys::escape),
                                   wait_ms(100), snap("cancelled")})
        s.script.push_back(step);
    s.script.push_back(press(keys::escape));
    const RunResult r = run_scenario(s);
    ASSERT_FALSE(r.crashed) << r.signal;
    EXPECT_EQ(r.end.how, EndKind::exit);
    ASSERT_TRUE(r.snapshots.count("cancelled"));
    // Twelve masked characters at most, on the password row inside the pop-up.
    const std::string row = r.snapshots.at("typed").row(14);
    EXPECT_EQ(std::count(row.begin(), row.end(), 'X'), 12) << r.snapshots.at("typed").dump();
    EXPECT_NE(row.find(repeated('X', 12) + "   "), std::string::npos) << r.snapshots.at("typed").dump();
    // No password matches a cut one by accident: nothing was switched.
    EXPECT_FALSE(r.exists("A:\\CONFIG.SYS"));
    EXPECT_FALSE(r.exists("A:\\AUTO_RUN.BAT"));
}
