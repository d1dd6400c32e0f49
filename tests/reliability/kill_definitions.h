// The definition file both kill tests switch: a configuration with large
// parts and @LOAD files in both, so that a kill can fall inside any write of
// the switch, and the restart batch an earlier switch left behind.
#pragma once

#include <cstdio>
#include <string>

#include "support/text_conversion.h"

namespace kill_definitions {

inline const std::string earlier_batch = crlf(":======  VEMRO ReStartUp BAT  ======:\nECHO EARLIER\n");

// count lines of format, numbered from 1.
inline std::string numbered_lines(const char* format, int count) {
    std::string text;
    char line[64];
    for (int i = 1; i <= count; ++i) {
        std::snprintf(line, sizeof line, format, i);
        text += line;
    }
    return text;
}

// The configuration Chosen, with boot_line as its "&" line, and one more.
inline std::string definitions(const std::string& boot_line) {
    return crlf("^DEF_START\n/T 0\n^DEF_END\n*Chosen\n" + numbered_lines("DEVICE=A:\\DRV\\D%04d.SYS\n", 1500) +
                "@LOAD=PARTS\\BIG.SYS\n#@ECHO OFF\nECHO CHOSEN > CHOSEN.TXT\n" + numbered_lines("REM step %d\n", 300) +
                "@LOAD=PARTS\\MORE.BAT\n" + boot_line + "*Other\n#\n*End of File\n");
}

}  // namespace kill_definitions
