// The stand-in PC-98 as one program-wide record: the text screen, the console
// driver's flags, the keyboard queue, the beeper, the clock, the drive map and
// what the program ran. The product and the tests share all of it; what
// differs is what is attached through Hooks: the terminal bridge and the real
// clock in the product, a key script and a virtual clock in tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/program_end.h"
#include "platform/text_screen.h"

struct KeyEvent {
    std::uint16_t value = 0;  // scan << 8 | character
    bool shift = false;       // SHIFT held with this key
};

struct Hooks {
    // Lets wait_ms pass, returning early when a new key arrives (keys already
    // queued do not count) or the terminal offers other rows; wait_ms < 0
    // waits until a key is queued. Puts arrived keys into machine.keys. The
    // product also brings the terminal up to date here.
    void (*pump)(int wait_ms) = nullptr;
    // Milliseconds since 1970-01-01 00:00 of local time (not UTC).
    std::int64_t (*local_clock_ms)() = nullptr;
    // Called for every byte written to the screen, so a long run of output
    // without waits still reaches the terminal (product) or a budget (tests).
    void (*output_tick)() = nullptr;
    // Before and after a child program uses the terminal.
    void (*hand_over_terminal)() = nullptr;
    void (*take_back_terminal)() = nullptr;
    // Replaces the process by the host program (already resolved); returns
    // only when it could not be started.
    void (*replace)(const std::string& host_program, const ProgramEnd& end) = nullptr;
    // Stops the program until the user's shell continues it (Ctrl-Z), with
    // the terminal handed back meanwhile.
    void (*suspend)() = nullptr;
    // Ends the run; must not return.
    void (*end)(const ProgramEnd& end) = nullptr;
};

struct FatVolume;

// A drive that is a FAT volume inside a disk-image file.
struct DriveImage {
    FatVolume* volume = nullptr;  // nullptr: the drive is not ready (problem says why)
    int partition = 0;            // 0: the first FAT partition (or the whole disk)
    std::string problem;          // why the image cannot be used, one English line
};

struct DriveMap {
    // Host directory of each drive, or the host path of its disk image;
    // empty: not mapped.
    std::string root[26];
    bool is_image[26] = {};
    DriveImage image[26];
    bool read_only[26] = {};
    bool no_links[26] = {};  // test only: the drive refuses hard links, as a FAT file system does
    int current = 0;         // 0 for A:
    std::string source;      // where the map came from, for --list
};

// Test-only fault injection in the drive layer: the n-th file operation
// (open, create, write, rename, delete, close; counted from 1) fails; 0 is off.
struct FileFaults {
    long fail_at = 0;
    long operations = 0;
    long write_limit = -1;  // bytes that may still be written; -1 unlimited (full disk)
    // Told of every counted operation: "read", "create", "append", "write",
    // "close", "rename", "delete", "flush", "link" or "stamp", and the MS-DOS path it
    // concerns.
    void (*observe)(const char* operation, const char* path) = nullptr;
};

// The console driver's escape sequence being read, kept across writes so a
// sequence may be split between two of them.
struct ConsoleDriverState {
    bool in_sequence = false;
    char bytes[16] = {};  // what followed the escape, final byte included
    int length = 0;
    bool too_long = false;  // more than bytes holds: read to its end without effect
};

struct Machine {
    TextScreen screen;
    ConsoleDriverState console_driver;
    bool function_key_line_shown = true;  // the system shows its function-key line
    bool cursor_visible = true;
    bool break_check = true;

    KeyEvent keys[64];
    int key_count = 0;
    bool shift_now = false;       // SHIFT state when no key has been read yet
    bool last_key_shift = false;  // SHIFT state of the key read last
    bool any_key_read = false;

    int sound_hertz = 0;       // beeper on at this frequency; 0 off
    std::uint64_t clicks = 0;  // sound_on calls

    std::int64_t date_offset_ms = 0;  // "setting the system date" moves only this

    // How long key_waiting lets pass when no key waits; 0: until the clock's
    // next second, when the clock and the count-down can change.
    int idle_poll_ms = 10;
    // The rows the terminal offers the screen (25 to 100), taken on at the
    // screen's next clear; 0 while nothing sets them.
    int terminal_rows = 0;
    bool run_commands = true;  // false: command lines are only recorded (tests)

    DriveMap drives;
    FileFaults faults;
    std::string program_path;           // the program's own path as MS-DOS gives it
    std::vector<std::string> ran;       // command lines run, as the program gave them
    std::string standard_error_record;  // what the program wrote to standard error lately
    // Explanations for the host user in English (UTF-8 lines), written to the
    // real standard error after the terminal is given back.
    std::string host_notes;

    Hooks hooks;
};

extern Machine machine;

// Pushes a key value (the bridge and the test machine call this); a full
// queue takes none, so a caller that must lose no key waits for room.
void push_key(KeyEvent key);
// How many more keys the queue takes now.
int key_room();

// Sets the machine up from the environment: VEMRO_DRIVES, VEMRO_PROGRAM,
// VEMRO_SHIFT; changes the process's directory to the root of the current
// drive. Returns false with a message in error when the drive map is unusable.
bool machine_start_from_environment(std::string& error);
