// The English lines for the host user beside the fatal errors of the
// definition-file reader: which file was looked for where, and on which
// drives; the line of an option block that never ends. They go to the host's
// standard error after the terminal is back (machine.host_notes); the
// program's own message stays as it is.
#pragma once

// Fatal error 54: the definition file at dos_path is missing or does not open.
void note_definition_file_missing(const char* dos_path);
// Fatal error 56: the "^DEF_START" at line start_line of dos_path has no "^DEF_END".
void note_option_block_unclosed(const char* dos_path, long start_line);
