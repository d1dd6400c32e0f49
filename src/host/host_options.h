// The host command line: GNU-style long options that come before the MS-DOS
// options and need no terminal. Each reuses the program's own readers and
// writer; none draws on a terminal, and only --restore and --out write.
#pragma once

#include <string>
#include <vector>

enum class HostAction { none, help, version, check, list, dry_run, restore, usage_error };

struct HostCommand {
    HostAction action = HostAction::none;
    std::string file;                    // --check FILE; empty: the file a start would read
    char letter = 0;                     // --dry-run X, upper case
    std::string out_dir;                 // --out DIR
    std::vector<std::string> dos_words;  // the MS-DOS options that follow
    std::string error;                   // usage_error: what was wrong
};

// HostAction::none when the command line holds no word beginning with "--".
HostCommand parse_host_command(int argc, char** argv);

// Carries out the command; gives the exit status: 0 done or clean, 1 "not
// clean" (warnings, nothing pending, a fatal end), 2 a usage error.
int run_host_command(const HostCommand& command);

// The options, one per action, as --help lists them.
extern const char* const host_option_names[];

int host_help();
int host_version();
int host_usage_error(const std::string& error);
int host_check(const HostCommand& command);
int host_list(const HostCommand& command);
int host_dry_run(const HostCommand& command);
int host_restore(const HostCommand& command);
