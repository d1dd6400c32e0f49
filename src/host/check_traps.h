// The traps of single lines, in one table: each row says where in the file
// it applies, how the line begins, and what is wrong with such a line there.
// The option-block walk and the section walk give every line to the table;
// a new trap is one row (and, where no row's test fits, its test function).
#pragma once

#include <string>

#include "host/check.h"

// Where a line stands, as the readers and the writer take it.
enum Place : unsigned {
    option_block = 1u << 0,    // a line of the option block
    before_headers = 1u << 1,  // a section line before the first "*" header
    header_line = 1u << 2,     // a configuration's "*" header
    config_part = 1u << 3,     // after the header, up to its "#" line
    autoexec_part = 1u << 4,   // after the "#" line, up to "&", "$", "*" or ">>>"
    after_autoexec = 1u << 5,  // the protection, drive and description lines
    description = 1u << 6,     // a line inside a ">>>" block
    after_end = 1u << 7,       // after "*End of File"
};
constexpr unsigned in_configuration = config_part | autoexec_part | after_autoexec;
constexpr unsigned in_section = before_headers | in_configuration | after_end;

struct TrapLine {
    const char* piece;  // as read, with its line end
    Place place;
    int slot;  // the configuration the line belongs to (a header: the one it starts), -1 none
};

// Every row that applies to the line, each finding at the line given.
void check_line_traps(const std::string& file, long line, const TrapLine& trap_line, CheckReport& report);
