// Hostile option values on the command line and in the option block: values
// far longer than their fields, numbers out of every range, colour and mode
// letters that are no digits. The menu still comes up and ESC still ends it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/test_machine.h"

TEST(HostileOptions, OverlongAndOutOfRangeValuesStillGiveTheMenu) {
    const std::string long_value(300, 'V');
    const std::string wide(150, '\x82');  // lead bytes only
    struct Set {
        std::vector<std::string> args;
        EndKind end;  // a count-down below zero chooses configuration A at once
        const char* message;
    };
    const char* const no_definitions = "\nデータファイルが見つかりませんでした。(1)\n";
    const std::vector<Set> sets = {
        {{"/R=" + long_value, "/E=" + long_value, "/W=" + long_value, "/Z=" + long_value, "/T=0"}, EndKind::exit, ""},
        {{"/T=32767", "/U=-99999", "/P=9", "/M=~", "/C=\x7f", "/A=z", "/S=2"}, EndKind::exit, ""},
        {{"/T=40000", "/S=9", "/A=", "/M=", "/C=", "/P="}, EndKind::reset, ""},  // 40000 is -25536 in 16 bits
        {{"/T=-5", "/E=" + wide, "/W=" + wide, "/Z=" + wide, "/S=2", "/A=9"}, EndKind::reset, ""},
        {{"/", "//", "/=", "/T"}, EndKind::exit, ""},
        // A data directory longer than its field names no definition file.
        {{"/D=" + long_value}, EndKind::exit, no_definitions},
        {{"/D=" + wide}, EndKind::exit, no_definitions},
    };
    int run = 0;
    for (const auto& [args, expected_end, message] : sets) {
        for (const bool in_block : {false, true}) {
            const std::string label = "set " + std::to_string(run) + (in_block ? " in the option block" : "");
            Scenario s;
            std::string block;
            for (std::string a : args) {  // the block's form: "/T 30"
                if (a.size() > 2 && a[2] == '=') a[2] = ' ';
                block += a + "\r\n";
            }
            s.files["A:\\IO.SYS"] = "system";
            s.files["A:\\VEMRO.DAT"] = (in_block ? "^DEF_START\r\n" + block + "^DEF_END\r\n" : std::string()) +
                                       crlf("*Work\n#\n*End of File\n");
            if (!in_block) s.args = args;
            s.script = {wait_ms(200), snap("menu"), press(keys::escape), wait_ms(200), press(keys::escape)};
            const RunResult r = run_scenario(s);
            ASSERT_FALSE(r.crashed) << label << ": signal " << r.signal;
            ASSERT_EQ(r.end.how, expected_end) << label << " ended " << static_cast<int>(r.end.how);
            EXPECT_EQ(r.end.status, expected_end == EndKind::reset ? 0 : 1) << label;
            EXPECT_EQ(r.standard_error, message) << label;
            if (expected_end == EndKind::reset) {
                EXPECT_EQ(r.file("A:\\VEMRO_C.TMP"), "") << label;
                EXPECT_NE(r.file("A:\\AUTOEXEC.BAT"), "") << label;
            } else if (r.standard_error.empty()) {
                ASSERT_TRUE(r.snapshots.count("menu")) << label;
                EXPECT_EQ(r.snapshots.at("menu").text(5, 3, 4), "Work") << label << "\n"
                                                                        << r.snapshots.at("menu").dump();
            }
        }
        ++run;
    }
}
