// A whole run of the program: the scenario it is given (drive tree, key
// script, start time, faults) and what comes back from the child process it
// ran in (screens, ending, files, usage). Scenario and ChildReport cross
// between the processes through their field lists in scenario_wire.h.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/dos_clock.h"
#include "platform/machine.h"
#include "support/drive_tree.h"
#include "support/process_usage.h"
#include "support/screen_shot.h"
#include "support/script_steps.h"

struct Scenario {
    // Files of the drive tree: MS-DOS path ("A:\VEMRO.DAT", "B:\IO.SYS") to
    // the bytes on disk. Drives named here are created and mapped.
    std::map<std::string, std::string> files;
    std::vector<char> drives = {'A'};  // drives to map even without files; the first is current
    std::vector<std::string> args;     // command-line arguments after the program's path
    std::string program_path;          // empty: "A:\VEMRO.EXE" on the current drive
    DosDateTime start{1992, 12, 5, 6, 8, 3, 9, 0};
    std::vector<ScriptStep> script;
    int rows = 25;
    bool shift_at_start = false;
    bool run_commands = true;                        // really run command lines (through /bin/sh)
    std::map<std::string, std::string> environment;  // extra variables for the run
    std::int64_t poll_ms = 10;                       // virtual time one idle poll takes
    std::int64_t time_budget_ms = 10LL * 60 * 1000;  // virtual time until the run is cut
    std::int64_t output_budget = 4'000'000;          // bytes written to the screen until cut
    FileFaults faults;                               // fault injection in the drive layer
    std::vector<char> read_only_drives;              // write-protected drives
    bool trace_file_operations = false;              // fill RunResult::file_trace
    // The n-th write or flush of a disk image fails, as the host would fail
    // it (counted from 1); 0: none fails. The count comes back in
    // ChildReport::image_writes.
    long image_write_fail_at = 0;
};

// What the child that ran the program sends back.
struct ChildReport {
    ProgramEnd end;
    ScreenShot screen;  // at the end
    std::map<std::string, ScreenShot> snapshots;
    std::string standard_error;    // everything written to standard error
    std::string host_notes;        // the English lines for the host after it
    std::vector<std::string> ran;  // command lines run, as given
    std::uint64_t bells = 0;
    std::uint64_t clicks = 0;
    std::int64_t elapsed_ms = 0;          // virtual time used
    long file_operations = 0;             // counted by the fault-injection hook
    long image_writes = 0;                // writes and flushes of disk images
    std::vector<std::string> file_trace;  // with trace_file_operations: "operation path", in order
    std::map<std::string, Usage> usage;   // at the measure steps
    Usage usage_at_end;
};

// The child's report and what the parent that made the tree and waited for
// the child knows itself.
struct RunResult : ChildReport {
    bool crashed = false;  // the child died by a signal or reported nothing
    int signal = 0;
    std::string root;  // the temporary tree (drive X in root/x)
    std::shared_ptr<TemporaryTree> tree;

    // Files afterwards, by MS-DOS path on the mapped drives.
    bool exists(const std::string& dos_path) const;
    std::string file(const std::string& dos_path) const;  // bytes on disk; "" when missing
    std::string host_path(const std::string& dos_path) const;
};

RunResult run_scenario(const Scenario& scenario);

// For a test main: runs the scenario child when the process was started as
// one (and never returns then), else returns -1. A main that calls it first
// makes every run_scenario start the program in a fresh process image.
int run_scenario_child_if_requested(int argc, char** argv);
