// A boot switch under failing drives: the scenario of a configuration with
// @LOAD files in both parts, and the checks that a failed switch lost
// nothing and wrote nowhere else.
#pragma once

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <map>
#include <string>

#include "support/test_machine.h"

namespace switch_faults {

inline const std::string previous_config = crlf("FILES=20\nDEVICE=HIMEM.SYS\n");
inline const std::string previous_autoexec = crlf("PATH A:\\DOS\nECHO USER > USERRAN.TXT\nVEMRO\n");

// Choosing A runs the whole switch with the log on and the CONFIG part
// listed in the restart batch, so both @LOAD files are read. With a rebuild
// first, the second pass reads the fast-start file that the first wrote.
inline Scenario switch_scenario(bool rebuild_first = false) {
    Scenario s;
    s.files["A:\\VEMRO.DAT"] = crlf(
        "^DEF_START\n"
        "/T 0\n"
        "^DEF_END\n"
        "*Work\n"
        "FILES=30\n"
        "@load=LOADC.SYS\n"
        "#@ECHO OFF\n"
        "PROMPT $P$G\n"
        "@load=LOADA.BAT\n"
        "&A\n"
        ">>>\n"
        "A description.\n"
        "<<<\n"
        "*Other\n"
        "#\n"
        "*End of File\n");
    s.files["A:\\LOADC.SYS"] = crlf("BUFFERS=40\nDEVICE=EMM.SYS\n");
    s.files["A:\\LOADA.BAT"] = crlf("SET TEMP=A:\\TMP\n");
    s.files["A:\\IO.SYS"] = "system";
    s.files["A:\\CONFIG.SYS"] = previous_config;
    s.files["A:\\AUTOEXEC.BAT"] = previous_autoexec;
    s.files["A:\\AUTO_RUN.BAT"] = crlf(":======  VEMRO ReStartUp BAT  ======:\nECHO EARLIER\n");
    s.files["B:\\KEEP.TXT"] = crlf("another drive\n");
    s.args = {"/L", "/O"};
    if (rebuild_first) s.script = {press(keys::ins), wait_ms(100)};
    s.script.push_back(press('A'));
    return s;
}

// Files the switch may write on drive A:; everything else stays as it was.
inline bool written_by_switch(const std::string& name) {
    for (const char* n :
         {"CONFIG.SYS", "AUTOEXEC.BAT", "VEMRO_C.TMP", "VEMRO_A.TMP", "AUTO_RUN.BAT", "VEMRO.FST", "VEMRO.LOG"})
        if (name == n) return true;
    return false;
}

inline std::map<std::string, std::string> files_in(const std::string& dir) {
    std::map<std::string, std::string> files;
    if (DIR* d = ::opendir(dir.c_str())) {
        while (dirent* e = ::readdir(d)) {
            const std::string name = e->d_name;
            if (name == "." || name == "..") continue;
            struct stat st;
            const std::string path = dir + "/" + name;
            if (::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
                for (const auto& [child, bytes] : files_in(path)) files[name + "/" + child] = bytes;
            } else {
                files[name] = "";
            }
        }
        ::closedir(d);
    }
    return files;
}

// A failed switch leaves every file of the tree as it was, the fast-start
// file (written before the switch) and the log aside, and makes no new one.
inline void expect_drive_as_before(const Scenario& s, const RunResult& r, const std::string& label) {
    for (const auto& [path, bytes] : s.files) EXPECT_EQ(r.file(path), bytes) << label << ": " << path;
    for (const auto& [name, bytes] : files_in(r.root + "/a"))
        EXPECT_TRUE(s.files.count("A:\\" + name) || name == "VEMRO.FST") << label << ": new file " << name;
}

// The previous start-up files are on the drive under their own names or
// their .TMP names; nothing else of the tree changed.
inline void expect_nothing_lost(const Scenario& s, const RunResult& r, const std::string& label) {
    const bool config_kept =
        r.file("A:\\CONFIG.SYS") == previous_config || r.file("A:\\VEMRO_C.TMP") == previous_config;
    const bool autoexec_kept =
        r.file("A:\\AUTOEXEC.BAT") == previous_autoexec || r.file("A:\\VEMRO_A.TMP") == previous_autoexec;
    EXPECT_TRUE(config_kept) << label;
    EXPECT_TRUE(autoexec_kept) << label;

    for (const auto& [path, bytes] : s.files) {
        const std::string name = path.substr(3);
        if (path[0] == 'A' && written_by_switch(name)) continue;
        EXPECT_EQ(r.file(path), bytes) << label << ": " << path;
    }
    for (const auto& [name, bytes] : files_in(r.root + "/a"))
        EXPECT_TRUE(written_by_switch(name) || s.files.count("A:\\" + name)) << label << ": new file " << name;
    const auto top = files_in(r.root);
    for (const auto& [name, bytes] : top) {
        const bool known = name.rfind("a/", 0) == 0 || name == "b/KEEP.TXT" || name == "child-output.log";
        EXPECT_TRUE(known) << label << ": written outside the drive: " << name;
    }
}

}  // namespace switch_faults
