// The test machine: runs the real program from vemro_main to its end on a
// temporary drive tree, with a key script in virtual time, and gives back the
// screen, the files, how the program ended and what it ran.
//
// A whole run happens in a forked child, so every run starts from fresh
// program-wide state and a crash or hang cannot take the test binary down.
// Virtual time moves only when the program polls or waits.
//
// The header tests include. Its parts, by job:
//   script_steps.h        key scripts and key values
//   screen_shot.h         the screen as a test sees it
//   scenario.h            Scenario, RunResult, run_scenario (run_in_child.cpp)
//   drive_tree.h          temporary trees, MS-DOS paths on them, files afterwards
//   process_usage.h       open files, resident size and heap of a run
//   in_process_machine.h  the program's operations called in the test's process
//   text_conversion.h     Shift-JIS and UTF-8, CR LF
// and, included where needed:
//   script_player.h       the pump that plays a script in virtual time
//   scenario_wire.h       how a scenario and a report cross between processes
#pragma once

#include "support/in_process_machine.h"
#include "support/scenario.h"
#include "support/screen_shot.h"
#include "support/script_steps.h"
#include "support/text_conversion.h"
