// The next start of VEMRO (it runs at every boot) tidies what a switch cut
// short left, under the drive's lock and before the menu: its temporaries
// go, a kept copy of a live file goes, a kept restart batch gets its name
// back. A pending switch, a kept file with other bytes than the live one and
// a drive another process holds are left exactly as they are.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <map>
#include <string>

#include "support/test_machine.h"

namespace {

const std::string user_autoexec = crlf("ECHO USER\nVEMRO\n");
const std::string user_config = crlf("FILES=20\n");
const std::string earlier_batch = crlf(":======  VEMRO ReStartUp BAT  ======:\nECHO EARLIER\n");
const std::string new_batch = crlf(":======  VEMRO ReStartUp BAT  ======:\nECHO NEW\n");
const std::string hand_over = crlf("ECHO OFF\nECHO \x1bM\x1b[2K\nAUTO_RUN.BAT\n");

Scenario start_without_choosing(const std::map<std::string, std::string>& extra) {
    Scenario s;
    s.files["A:\\VEMRO.DAT"] = crlf("*Work\nFILES=30\n#\nECHO WORK\n*End of File\n");
    s.files["A:\\AUTOEXEC.BAT"] = user_autoexec;
    s.files["A:\\CONFIG.SYS"] = user_config;
    s.files["A:\\AUTO_RUN.BAT"] = earlier_batch;
    for (const auto& [path, bytes] : extra) s.files[path] = bytes;
    s.script = {wait_ms(300)};
    s.time_budget_ms = 1000;
    return s;
}

}  // namespace

TEST(SwitchLeftovers, TheNextStartTidiesWhatACutShortSwitchLeftAndNothingElse) {
    struct Case {
        const char* name;
        std::map<std::string, std::string> before;  // besides the user's files and the earlier batch
        std::map<std::string, std::string> after;   // "" for absent; the rest as before
    };
    const Case cases[] = {
        {"temporaries and copies of the live files",
         {{"A:\\VEMRO_NR.TMP", crlf(":======  VEMRO Re")},
          {"A:\\VEMRO_NC.TMP", crlf("FILES=30\n")},
          {"A:\\VEMRO_KA.TMP", crlf("ECHO US")},
          {"A:\\VEMRO_A.TMP", user_autoexec},
          {"A:\\VEMRO_C.TMP", user_config},
          {"A:\\VEMRO_OR.TMP", earlier_batch}},
         {{"A:\\VEMRO_NR.TMP", ""},
          {"A:\\VEMRO_NC.TMP", ""},
          {"A:\\VEMRO_KA.TMP", ""},
          {"A:\\VEMRO_A.TMP", ""},
          {"A:\\VEMRO_C.TMP", ""},
          {"A:\\VEMRO_OR.TMP", ""}}},
        {"the restart batch replaced before the hand-over",
         {{"A:\\AUTO_RUN.BAT", new_batch}, {"A:\\VEMRO_OR.TMP", earlier_batch}, {"A:\\VEMRO_A.TMP", user_autoexec}},
         {{"A:\\AUTO_RUN.BAT", earlier_batch}, {"A:\\VEMRO_OR.TMP", ""}, {"A:\\VEMRO_A.TMP", ""}}},
        {"a pending switch",
         {{"A:\\AUTOEXEC.BAT", hand_over},
          {"A:\\CONFIG.SYS", crlf("FILES=30\n")},
          {"A:\\AUTO_RUN.BAT", new_batch},
          {"A:\\VEMRO_A.TMP", user_autoexec},
          {"A:\\VEMRO_C.TMP", user_config},
          {"A:\\VEMRO_NC.TMP", crlf("FILES=30\n")}},
         {}},
        {"a kept file with other bytes than the live one",
         {{"A:\\VEMRO_A.TMP", crlf("ECHO OLDER\n")}, {"A:\\VEMRO_NA.TMP", hand_over}},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Scenario s = start_without_choosing(c.before);
        const RunResult r = run_scenario(s);
        ASSERT_FALSE(r.crashed);
        for (const auto& [path, bytes] : s.files) {
            const auto changed = c.after.find(path);
            const std::string expected = changed == c.after.end() ? bytes : changed->second;
            EXPECT_EQ(r.exists(path), !expected.empty()) << path;
            EXPECT_EQ(r.file(path), expected) << path;
        }
    }
}
