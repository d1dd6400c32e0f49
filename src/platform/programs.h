// Program execution on the stand-in. A command line runs through the command
// interpreter (COMSPEC when set, else /bin/sh -c) with the terminal handed
// over, and is waited for; its exit status is ignored. The child's directory
// is the root of the current drive (for an image drive, the directory that
// holds the image), the line ends at its first line end, and
// words that name files on mapped drives in MS-DOS form reach it as host
// paths (platform/command_words.h), files of image drives as host copies
// written back when they changed. The command line "command" alone gives
// the user an interactive shell (platform/shell_escape.h).
#pragma once

#include <string>
#include <vector>

void run_command_line(const char* command_line);
// The same for a line whose first word is a program, found as the rebooter's
// name is (translate_program_line).
void run_program_line(const char* command_line);

// Replaces the program by another (a real exec), found as
// platform/program_lookup.h says. Returns only when the program could not be
// started.
void replace_program(const char* program, const std::vector<std::string>& args);
