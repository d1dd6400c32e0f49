// What a switch that was cut short leaves beside the start-up files, and its
// removal: at the next start, by the next switch before it writes anything,
// and by --restore; always with the drive's lock held.
#pragma once

#include <functional>

#include "bootswitch/switch_journal.h"

enum class Leftovers { removed, pending, failed };

struct LeftoverOutcome {
    int code = 0;           // pending or failed: the fatal error a switch ends with
    const char* path = "";  // the file pending, or the one that failed
    const char* reason = "";
};

// Called with each file removed (renamed_to nullptr) or renamed back.
using LeftoverStep = std::function<void(const char* path, const char* renamed_to)>;

// With no earlier switch pending, removes every temporary a cut-short switch
// left beside the files (VEMRO_??.TMP, and VEMRO_A.TMP or VEMRO_C.TMP that
// hold the bytes of the live file) and gives a kept previous restart batch
// its name back where the new one is not in place: removed. An earlier
// switch whose next boot has not run yet is left alone: pending, with the
// kept file that says so. A removal that fails stops there: failed.
Leftovers remove_switch_leftovers(const SwitchedFile (&files)[switch_file_kinds], LeftoverOutcome& outcome,
                                  const LeftoverStep& step = {});

// At the start of a run (VEMRO runs at every boot): removes what a switch
// cut short left beside the start drive's CONFIG.SYS and AUTOEXEC.BAT and
// the restart batch, as remove_switch_leftovers does. A pending switch, a
// drive another VEMRO holds and a removal that fails are left to the switch
// and to --restore, which say so; nothing is shown here.
void tidy_switch_leftovers();
