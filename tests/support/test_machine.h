// The test machine: runs the real program from vemro_main to its end on a
// temporary drive tree, with a key script in virtual time, and gives back the
// screen, the files, how the program ended and what it ran.
//
// A whole run happens in a forked child, so every run starts from fresh
// program-wide state and a crash or hang cannot take the test binary down.
// Virtual time moves only when the program polls or waits.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/dos_clock.h"
#include "platform/machine.h"
#include "platform/text_screen.h"

// Key values as the keyboard gives them (scan << 8 | character).
namespace keys {
std::uint16_t ch(char c);        // an ordinary character key
std::uint16_t f(int n);          // f1 to f10
extern const std::uint16_t ins, help, up, down, left, right, enter, escape, tab, backspace;
}  // namespace keys

struct ScriptStep {
    enum Kind { key, wait, snapshot, shift, measure, resize } kind = key;
    std::uint16_t value = 0;  // key: the key value; shift: 1 held, 0 released; resize: the terminal's rows
    bool shift_held = false;  // key: SHIFT held with it
    std::int64_t ms = 0;      // wait
    std::string name;         // snapshot, measure
};

// Builders for scripts: {press('B'), wait_ms(3000), press(keys::enter), snap("after")}.
ScriptStep press(std::uint16_t value);
ScriptStep press(char c);
ScriptStep press_shifted(char c);
ScriptStep wait_ms(std::int64_t ms);
ScriptStep snap(const std::string& name);
ScriptStep measure(const std::string& name);  // records the run's Usage under this name
ScriptStep resize_terminal(int rows);         // the terminal now offers this many rows
std::vector<ScriptStep> type_text(const std::string& text);  // one press per character

// A screen as the test sees it.
struct ScreenShot {
    int rows = 25;
    std::vector<Cell> cells;  // rows * 80, row-major
    int cursor_column = 1, cursor_row = 1;
    bool cursor_visible = true;
    bool function_key_line_shown = true;
    std::uint16_t attribute = 15;

    std::string row(int row) const;                   // Shift-JIS bytes of a row (1-based)
    std::string text(int column, int row, int width) const;  // bytes of cells column..column+width-1
    std::uint16_t attribute_at(int column, int row) const;
    std::string dump() const;                         // all rows, UTF-8, for failure messages
};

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
    bool run_commands = true;          // really run command lines (through /bin/sh)
    std::map<std::string, std::string> environment;  // extra variables for the run
    std::int64_t poll_ms = 10;         // virtual time one idle poll takes
    std::int64_t time_budget_ms = 10LL * 60 * 1000;  // virtual time until the run is cut
    std::int64_t output_budget = 4'000'000;         // bytes written to the screen until cut
    FileFaults faults;                 // fault injection in the drive layer
    std::vector<char> read_only_drives;  // write-protected drives
    bool trace_file_operations = false;  // fill RunResult::file_trace
};

// What the run's process holds at a moment, read from /proc/self.
struct Usage {
    int open_files = 0;     // open file descriptors
    long rss_kb = 0;        // resident set size
    long peak_rss_kb = 0;   // its high-water mark
    long heap_bytes = 0;    // bytes allocated and not freed (0 where not known)
};

// A temporary directory tree, removed with its last owner (kept when
// VEMRO_KEEP_TEST_FILES is set, for looking at a failing run).
struct TemporaryTree {
    std::string path;
    explicit TemporaryTree(std::string p) : path(std::move(p)) {}
    ~TemporaryTree();
    TemporaryTree(const TemporaryTree&) = delete;
    TemporaryTree& operator=(const TemporaryTree&) = delete;
};

struct RunResult {
    ProgramEnd end;
    bool crashed = false;
    int signal = 0;
    ScreenShot screen;                           // at the end
    std::map<std::string, ScreenShot> snapshots;
    std::string standard_error;                  // everything written to standard error
    std::string host_notes;                      // the English lines for the host after it
    std::vector<std::string> ran;                // command lines run, as given
    std::uint64_t bells = 0;
    std::uint64_t clicks = 0;
    std::int64_t elapsed_ms = 0;                 // virtual time used
    long file_operations = 0;                    // counted by the fault-injection hook
    std::vector<std::string> file_trace;         // with trace_file_operations: "operation path", in order
    std::map<std::string, Usage> usage;          // at the measure steps
    Usage usage_at_end;
    std::string root;                            // the temporary tree (drive X in root/x)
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

// Plain string literals in tests are Shift-JIS already (the tests build with
// the program's execution character set), so they compare with screen rows
// and file bytes directly. These convert UTF-8 (u8"" literals, host files)
// to Shift-JIS and back, and turn "\n" into CR LF for file contents.
std::string sjis(const std::string& utf8);
std::string sjis(const char8_t* utf8);
std::string utf8(const std::string& shift_jis);
std::string crlf(const std::string& text);

// Puts every program-wide record back to its value at program start.
void reset_program_records();

// For tests that call the program's operations directly, in-process: puts the
// program-wide records back to their start values, attaches a virtual clock
// and a scripted keyboard to the machine, clears the screen, maps drive A: to
// a fresh temporary directory.
struct InProcessMachine {
    explicit InProcessMachine(int rows = 25, DosDateTime start = {1992, 12, 5, 6, 8, 3, 9, 0});
    ~InProcessMachine();
    void keys(const std::vector<ScriptStep>& script);  // queued for the next reads
    ScreenShot screen() const;
    std::string root;  // the temporary tree; drive A: is root + "/a"
    std::shared_ptr<TemporaryTree> tree;
    std::string write_file(const std::string& dos_path, const std::string& bytes);  // returns host path
    std::string read_file(const std::string& dos_path) const;
};
