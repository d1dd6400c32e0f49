// The words of a command line handed to the host. The line ends at its first
// line end (a command stored from a definition-file line keeps one), and a
// word that names a file on a mapped drive in MS-DOS form reaches the host as
// a quoted host path, found whatever case the host's names have:
// - with a drive ("A:", "A:\X", "A:X"): when its directory exists on the
//   mapped drive, so a file to be created is named too;
// - without ("X", "DATA\X", "\DATA\X"): only when it names something that
//   exists on the current drive, a bare name ("X") only when a file, so that
//   ordinary words ("echo hello") stay as they are.
// A word with a drive may hold any character of an MS-DOS name ("$", "'");
// one without is left alone when it holds shell syntax (quotes, "$", ";",
// redirections ...) or is an option ("-x", "+1") or a host path ("/x"). A
// word that names nothing is passed as written. A file on an image drive
// reaches the host as the path of a host copy (platform/host_copies.h).
#pragma once

#include <string>

// The command line up to its first line end, words translated. The line is
// cut before any word is quoted, so a quoted host path may hold a line end.
std::string translate_command_line(const char* command_line);

// The same for a line whose first word is a program (the alarm's W=, which
// reaches the program upper-cased): a first word that is a host or drive
// path names its program found whatever the case of the host's names
// (platform/program_lookup.h); the other words as above.
std::string translate_program_line(const char* command_line);

// The text up to its first line end (CR or LF).
std::string cut_at_first_line_end(const char* text);

// The word as the shell reads it literally: single-quoted unless every
// character is one the shell leaves alone.
std::string shell_quoted(const std::string& word);
