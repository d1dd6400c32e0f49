// The host program that a program name stands for, for the program that
// replaces this one (the rebooter). The name reaches the program upper-cased,
// so every host name is found without regard to case:
// - an MS-DOS path on a mapped drive ("A:\TOOLS\REBOOT.SH", "REBOOT.SH");
// - else a host path ("/usr/local/bin/pc98-boot");
// - else, for a plain name, a program on PATH (exact name first).
#pragma once

#include <string>

// False when there is no program to run under that name.
bool find_program(const std::string& name, std::string& host);

// Why the program a name stands for did not start, in English for the host:
// where it was looked for (the drive path and its host file, the host path,
// PATH) and what was wrong; exec_error is the errno of a failed exec.
std::string program_not_started(const std::string& name, int exec_error);
