// Program execution on the stand-in. A command line runs through the command
// interpreter (COMSPEC when set, else /bin/sh -c) with the terminal handed
// over, and is waited for; its exit status is ignored. The child's directory
// is the root of the current drive, and words that name a file on a mapped
// drive in MS-DOS form (A:\VEMRO.DAT) reach it as host paths. The command
// line "command" alone gives the user an interactive shell ($SHELL).
#pragma once

#include <string>
#include <vector>

void run_command_line(const char* command_line);

// Replaces the program by another (a real exec). Returns only when the
// program could not be started.
void replace_program(const char* program, const std::vector<std::string>& args);

// The command line with MS-DOS paths on mapped drives turned into host paths.
std::string translate_command_line(const char* command_line);
