// How a run of the program ends, and the calls that end or suspend it; the
// part of the stand-in machine that product code needs without the rest.
#pragma once

#include <string>
#include <vector>

// How a run of the program ended.
enum class EndKind {
    exit,     // the program ended by itself with a status
    exec,     // the program was replaced by another (the rebooter)
    reset,    // the processor reset: a configuration was written
    stalled,  // test machine only: waited for a key after the script ran out
    budget,   // test machine only: time or output budget used up
};

// Thrown by end_program under the test machine; the product exits instead.
struct ProgramEnd {
    EndKind how = EndKind::exit;
    int status = 1;
    std::string program;            // exec: the program path as given
    std::vector<std::string> args;  // exec: the argument list, first argument included
};

// Ends the run through the attached hook.
[[noreturn]] void end_program(const ProgramEnd& end);

// Stops the program until the user's shell continues it, where the host has
// job control; does nothing elsewhere.
void suspend_program();
