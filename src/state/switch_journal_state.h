// What a switch has changed on the drives so far (see bootswitch/switch_journal.h).
#pragma once

enum SwitchFileKind { batch_file, config_file, autoexec_file, switch_file_kinds };

struct SwitchedFile {
    char live[128];     // the name the file has at boot
    char kept[128];     // the previous file, kept
    char fresh[128];    // the new text, until it replaces the live name
    char scratch[128];  // a copy of the previous file, where links are missing
    bool existed = false;   // a previous file stood under the live name
    bool created = false;   // fresh exists
    bool kept_done = false; // kept exists
    bool replaced = false;  // fresh has become the live name
};

struct SwitchJournal {
    bool active = false;
    SwitchedFile files[switch_file_kinds];
    int source_permissions = 0666;  // of every file whose text the new files hold
};

extern SwitchJournal& switch_journal;
