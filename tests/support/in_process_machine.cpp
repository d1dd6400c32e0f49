/*
 * Sets up the global machine inside the test's own process, over a temporary drive tree. The
 * constructor resets the machine and the program records, makes drive A:'s directory the working
 * directory and attaches the test hooks; the destructor restores the directory and detaches the
 * hooks. The machine, the script player and the saved directory are shared by the whole process,
 * so the lives of two such objects must not overlap.
 */
#include "support/in_process_machine.h"

#include <unistd.h>

#include <stdexcept>

#include "bootswitch/switch_journal.h"
#include "frame/menu_frame.h"
#include "menu/menu_loop.h"
#include "platform/machine.h"
#include "scheduler/calendar.h"
#include "scheduler/schedule_files.h"
#include "state/program_records.h"
#include "state/program_state.h"
#include "support/script_player.h"

namespace {
std::string saved_directory;
}

void reset_program_records() { program = ProgramRecords{}; }

InProcessMachine::InProcessMachine(int rows, DosDateTime start) {
    root = make_temporary_root();
    tree = std::make_shared<TemporaryTree>(root);
    make_directories(root + "/a");
    char cwd[4096];
    saved_directory = ::getcwd(cwd, sizeof cwd) ? cwd : "/";
    // Must come before the settings below, which it would otherwise wipe.
    machine = Machine{};
    reset_program_records();
    machine.screen.rows = rows;
    screen_clear(machine.screen);
    machine.drives.root[0] = root + "/a";
    machine.drives.current = 0;
    machine.program_path = "A:\\VEMRO.EXE";
    if (::chdir((root + "/a").c_str()) != 0) throw std::runtime_error("chdir failed");
    // The budgets are 24 hours of virtual time, in milliseconds, and 4,000,000 bytes of screen
    // output.
    attach_test_hooks(start, 24LL * 3600 * 1000, 4'000'000);
}

InProcessMachine::~InProcessMachine() {
    // Back where the test started; a directory that has gone leaves us here.
    [[maybe_unused]] const int back = ::chdir(saved_directory.c_str());
    machine.hooks = Hooks{};
}

void InProcessMachine::keys(const std::vector<ScriptStep>& script) {
    for (const ScriptStep& s : script) script_player.steps.push_back(s);
}

ScreenShot InProcessMachine::screen() const { return take_screen_shot(); }

std::string InProcessMachine::write_file(const std::string& dos_path, const std::string& bytes) {
    char d;
    std::string rest;
    if (!split_dos_path(dos_path, d, rest)) throw std::runtime_error("not an MS-DOS path: " + dos_path);
    const std::string dir = drive_directory(root, d);
    // The constructor has already mapped A:. Another drive is created and mapped when a file is
    // first written to it; B: takes slot 'B' - 'A' = 1.
    if (d != 'A') {
        make_directories(dir);
        machine.drives.root[d - 'A'] = dir;
    }
    write_host_file(dir + "/" + rest, bytes);
    return dir + "/" + rest;
}

std::string InProcessMachine::read_file(const std::string& dos_path) const {
    char d;
    std::string rest;
    if (!split_dos_path(dos_path, d, rest)) return {};
    return read_host_file(resolve_case_insensitively(drive_directory(root, d), rest));
}
