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
// that the next start or switch removes; VEMRO_A.TMP and VEMRO_C.TMP are not.
//
// The switch holds the lock of each drive it writes on (platform/drive_lock.h)
// from before it judges what stands there until its files are in place, so
// no other VEMRO can take its files for leftovers or change them meanwhile.
#pragma once

#include <string>

#include "platform/drive_lock.h"
#include "state/switch_journal_state.h"

// Names the files of a switch at these live names; nothing is recorded yet.
void start_switch_journal(const char* batch, const char* config, const char* autoexec);
// From here on every change is recorded, and a failure undoes them.
void journal_changes();
// Locks the drives of these files (the start-up files' and the restart
// batch's), always in the same order; false with the reason in why and the
// drive's root ("A:\\") in root, every lock given up again.
bool lock_drives_of(const SwitchedFile (&files)[switch_file_kinds], DriveLock (&locks)[2], std::string& why,
                    std::string& root, int wait_ms = drive_lock_wait_ms);
// Locks the drives of the switch's files; when another process holds one,
// the switch ends with code 52 before anything changed.
void lock_switch_drives();
// Gives the locks up (the switch's files are in place, or it failed).
void release_switch_drives();
// The names of the files of a switch at these live names, nothing recorded.
void name_switched_files(SwitchedFile (&files)[switch_file_kinds], const char* batch, const char* config,
                         const char* autoexec);

enum class Undone { nothing_to_undo, as_before, not_checked, not_put_back };

// Puts back everything the journal records, last change first. as_before
// only when each live name was found to hold its previous bytes again (or to
// be absent, where it was); not_put_back when a live name could not be given
// back (the drive is then left in a state that boots into the switch).
Undone undo_switch();

// Ends a switch that failed: the drive is put back, one English line for the
// host says what failed where and why, and fatal_error ends the program.
[[noreturn]] void switch_failed(int code, const char* dos_path, const char* reason);
