// What a switch has changed on the drives so far (see bootswitch/switch_journal.h).
#pragma once

#include "state/program_state.h"

enum SwitchFileKind { batch_file, config_file, autoexec_file, switch_file_kinds };

struct SwitchedFile {
    PathText live;           // the name the file has at boot
    PathText kept;           // the previous file, kept
    PathText fresh;          // the new text, until it replaces the live name
    PathText scratch;        // a copy of the previous file, where links are missing
    bool existed = false;    // a previous file stood under the live name
    bool created = false;    // fresh exists
    bool kept_done = false;  // kept exists
    bool replaced = false;   // fresh has become the live name
};

struct SwitchJournal {
    bool active = false;
    SwitchedFile files[switch_file_kinds];
    int source_permissions = 0666;  // of every file whose text the new files hold
};

extern SwitchJournal& switch_journal;
