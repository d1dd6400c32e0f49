// The example definition file shared by the tests: an option block (a 30
// second count-down, free-space mode 1) and two configurations, A on drive A:
// with a description (line 5) and B on drive B: (line 14), then
// "*End of File" (line 17).
#pragma once

#include <string>

inline const std::string example_definition_file =
    "^DEF_START\n"
    "/T 30      ; count-down of 30 seconds\n"
    "/S 1\n"
    "^DEF_END\n"
    "*MS-DOS standard\n"
    "FILES=30\n"
    "BUFFERS=20\n"
    "#\n"
    "PROMPT $P$G\n"
    "&A\n"
    ">>>\n"
    "Standard configuration of drive A:.\n"
    "<<<\n"
    "*Utilities from floppy\n"
    "#\n"
    "&B\n"
    "*End of File\n";

// An 80-column list row: the left slot's text from column 3, the right
// slot's from column 38.
inline std::string list_row(const std::string& left, const std::string& right) {
    std::string row = "  " + left;
    row.resize(37, ' ');
    row += right;
    row.resize(80, ' ');
    return row;
}
