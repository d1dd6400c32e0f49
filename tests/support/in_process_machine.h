// For tests that call the program's operations directly, in the test's own
// process.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/dos_clock.h"
#include "support/drive_tree.h"
#include "support/screen_shot.h"
#include "support/script_steps.h"

// Puts every program-wide record back to its value at program start.
void reset_program_records();

// Puts the program-wide records back to their start values, attaches a
// virtual clock and a scripted keyboard to the machine, clears the screen,
// maps drive A: to a fresh temporary directory.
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
