// Start-up file rewriting: the configuration's CONFIG.SYS, the restart batch
// and the hand-over AUTOEXEC.BAT are written, for exactly one boot, while the
// previous CONFIG.SYS and AUTOEXEC.BAT are kept under their .TMP names.
#pragma once

struct DosFile;

// Returns only when every file is written and closed; failures are fatal.
void write_startup_files(int entry);
// Copies the file named by an "@LOAD" line into output (":" in front with as_labels).
void copy_load_file(char* line, DosFile* output, int as_labels);
