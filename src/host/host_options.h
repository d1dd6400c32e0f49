// The host command line: GNU-style long options that come before the MS-DOS
// options. Each reuses the program's own readers and writer; none draws on
// the terminal. Only --switch (the start-up files, as a menu choice writes
// them), --restore and --out write.
#pragma once

#include <string>
#include <vector>

enum class HostAction { none, help, version, check, list, dry_run, switch_now, restore, usage_error };

struct HostCommand {
    HostAction action = HostAction::none;
    std::string file;                    // --check FILE, made absolute; empty: the file a start would read
    std::string file_as_given;           // --check FILE as the user wrote it, for messages
    char letter = 0;                     // --dry-run X or --switch X, upper case
    bool reboot = false;                 // --switch X --reboot
    std::string out_dir;                 // --out DIR
    std::vector<std::string> dos_words;  // the MS-DOS options that follow
    std::string error;                   // usage_error: what was wrong
};

// HostAction::none when the command line names no host action; its
// dos_words are then the words for the program ("--" left out).
HostCommand parse_host_command(int argc, char** argv);

// Carries out the command, then flushes and closes standard output; gives
// the exit status: 0 done or clean, 1 "not clean" (warnings, nothing
// pending, a fatal end, standard output not written), 2 a usage error.
int run_host_command(const HostCommand& command);

// The options, one per action, as --help lists them.
extern const char* const host_option_names[];

int host_help();
int host_version();
int host_usage_error(const std::string& error);
int host_check(const HostCommand& command);
int host_list(const HostCommand& command);
int host_dry_run(const HostCommand& command);
int host_switch(const HostCommand& command);
int host_restore(const HostCommand& command);
