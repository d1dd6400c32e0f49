// What every fuzz target shares: a fresh machine per input with the
// program-wide state reset, the input split into parts, and a watch on the
// files the program opens.
//
// The product ends a run by leaving the process, so files that are open at a
// fatal error are closed by the host. Here the end throws ProgramEnd instead;
// the files it left open are closed after it, so that they neither pile up
// nor count as leaks. A file left open after a normal return is a leak of
// the program and ends the fuzzing with a finding.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/dos_clock.h"
#include "support/test_machine.h"

// The input's parts, split at each byte 0xFF (a byte that Shift-JIS text
// never holds). At least `count` parts; missing ones are empty.
std::vector<std::string> split_input(const std::uint8_t* data, std::size_t size, std::size_t count);

// A fresh machine (temporary drive A:, virtual clock, empty key queue,
// commands only recorded) with settings, the system table, the paths, the
// run state and the scheduler's tables reset, then the defaults applied.
struct FuzzMachine {
    explicit FuzzMachine(DosDateTime start = {1992, 12, 5, 6, 8, 3, 9, 0});
    ~FuzzMachine();
    InProcessMachine box;
};

// Runs body; true when it ended through ProgramEnd. Files it left open are
// closed afterwards; left open after a normal return, they abort.
template <class Body> bool ends_program(Body body);

std::size_t files_left_open();
void close_files_left_open();
[[noreturn]] void finding(const char* what);

template <class Body> bool ends_program(Body body) {
    bool ended = false;
    try {
        body();
    } catch (const ProgramEnd&) {
        ended = true;
    }
    if (!ended && files_left_open() != 0) finding("a file was left open after a normal return");
    close_files_left_open();
    return ended;
}
