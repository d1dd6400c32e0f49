// Helpers for tests that run the option reader and the definition-file
// reader in-process on a temporary drive A:.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>

#include <ctime>
#include <stdexcept>
#include <string>
#include <vector>

#include "control/options.h"
#include "deffile/definition_reader.h"
#include "platform/dos_clock.h"
#include "platform/machine.h"
#include "state/program_state.h"
#include "support/test_machine.h"

// Runs read_options with the program's path and the arguments after it.
inline void run_read_options(const std::vector<std::string>& args, const std::string& program = "A:\\VEMRO.EXE") {
    std::vector<std::string> words{program};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    read_options(static_cast<int>(words.size()), argv.data());
}

// One pass as far as the reader goes: options, then the definitions.
inline std::int16_t run_reader_pass(const std::vector<std::string>& args = {}) {
    run_read_options(args);
    return read_definitions();
}

// Sets a host file's last-write time (local time), to the second.
inline void set_last_write(const std::string& host_path, const DosDateTime& when) {
    const std::time_t seconds = static_cast<std::time_t>(host_seconds_from_local(when));
    struct timespec times[2] = {{seconds, 0}, {seconds, 0}};
    if (::utimensat(AT_FDCWD, host_path.c_str(), times, 0) != 0) throw std::runtime_error("utimensat failed");
}

// Runs what may end the program and gives back how it ended.
template <typename F> ProgramEnd program_end_of(F&& action) {
    try {
        action();
    } catch (const ProgramEnd& end) {
        return end;
    }
    throw std::runtime_error("the program did not end");
}
