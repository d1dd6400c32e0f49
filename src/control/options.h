// Options: the option block of the option file, then the command line; the
// usage text.
#pragma once

#include <cstddef>
#include <cstdint>

// The first step of every pass: defaults, option block, command line, paths.
void read_options(int argc, char** argv);
// Applies one argument (upper-cased in place) by the option-letter table.
void apply_option(char* argument);
// Steps 2 to 4 of an option-block line: the argument text, or "" for none.
void normalise_option_line(const char* line, char* argument, std::size_t size);
// Drops blanks and tabs and cuts at the first ";" or line end, in place.
void compact_option_line(char* line);
void show_usage();
