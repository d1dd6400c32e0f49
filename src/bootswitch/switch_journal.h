// What a switch has changed on the drives so far, so that a failure can put
// every file back as it was before the program ends with its fatal code.
//
// Each of the three start-up files (the restart batch, CONFIG.SYS and
// AUTOEXEC.BAT) goes through the same steps: its new text is written under a
// temporary name beside it (VEMRO_NR.TMP, VEMRO_NC.TMP, VEMRO_NA.TMP); the
// previous file is kept under a second name (VEMRO_OR.TMP for the batch, and
// VEMRO_C.TMP and VEMRO_A.TMP, which the restart batch renames back); the
// temporary then replaces the live name. Where the file system has no hard
// links the kept copy is written under VEMRO_KR.TMP, VEMRO_KC.TMP or
// VEMRO_KA.TMP first. Every VEMRO_??.TMP name is thus a temporary of a switch
// that the next switch removes; VEMRO_A.TMP and VEMRO_C.TMP are not.
#pragma once

#include "state/switch_journal_state.h"

// Starts a journal for the files at these names (live, then the directory
// prefix each temporary is made in).
void start_switch_journal(const char* batch, const char* config, const char* autoexec);
// The names of the files of a switch at these live names, nothing recorded.
void name_switched_files(SwitchedFile (&files)[switch_file_kinds], const char* batch, const char* config,
                         const char* autoexec);

// Puts back everything the journal records, last change first; false when a
// live name could not be given back (the drive is then left in a state that
// boots into the switch).
bool undo_switch();

// Ends a switch that failed: the drive is put back, one English line for the
// host says what failed where and why, and fatal_error ends the program.
[[noreturn]] void switch_failed(int code, const char* dos_path, const char* reason);
