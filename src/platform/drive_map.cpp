// The drive map and start-up settings from the environment:
// VEMRO_DRIVES=A=/dir,B=/dir2 (the first drive listed is current; unset, A:
// is the process's current directory), VEMRO_PROGRAM (the program's own
// MS-DOS path) and VEMRO_SHIFT=1 (SHIFT held at start). The process then
// works in the root of the current drive, as MS-DOS boots in the root.
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstring>

#include "common/shift_jis.h"
#include "platform/machine.h"

namespace {

// Maps one drive to a directory, stored as its real path.
bool map_drive(DriveMap& drives, int drive, const std::string& dir, std::string& error) {
    std::string letter(1, static_cast<char>('A' + drive));
    struct stat info;
    char real[PATH_MAX];
    if (dir.empty() || stat(dir.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || !realpath(dir.c_str(), real)) {
        error = "drive " + letter + ": the directory \"" + dir + "\" does not exist";
        return false;
    }
    drives.root[drive] = real;
    return true;
}

bool parse_drives(const char* text, DriveMap& drives, std::string& error) {
    std::string list = text;
    bool first = true;
    std::size_t start = 0;
    while (start <= list.size()) {
        std::size_t end = list.find(',', start);
        if (end == std::string::npos) end = list.size();
        std::string item = list.substr(start, end - start);
        char letter = item.empty() ? '\0' : item[0];
        letter = upper_ascii(letter);
        if (item.size() < 3 || letter < 'A' || letter > 'Z' || item[1] != '=') {
            error = "VEMRO_DRIVES: \"" + item + "\" is not of the form X=/directory";
            return false;
        }
        int drive = letter - 'A';
        if (!drives.root[drive].empty()) {
            error = std::string("VEMRO_DRIVES: drive ") + letter + ": is mapped twice";
            return false;
        }
        if (!map_drive(drives, drive, item.substr(2), error)) return false;
        if (first) drives.current = drive;
        first = false;
        start = end + 1;
    }
    return true;
}

}  // namespace

bool machine_start_from_environment(std::string& error) {
    DriveMap drives;
    const char* mapping = std::getenv("VEMRO_DRIVES");
    if (mapping) {
        if (!parse_drives(mapping, drives, error)) return false;
    } else {
        char here[PATH_MAX];
        if (!getcwd(here, sizeof here)) {
            error = "the current directory cannot be determined";
            return false;
        }
        if (!map_drive(drives, 0, here, error)) return false;
        drives.current = 0;
    }
    const std::string& root = drives.root[drives.current];
    if (chdir(root.c_str()) != 0) {
        error = "cannot change to the directory \"" + root + "\"";
        return false;
    }
    machine.drives = drives;

    const char* program = std::getenv("VEMRO_PROGRAM");
    if (program && *program) {
        machine.program_path = program;
    } else {
        machine.program_path = std::string(1, static_cast<char>('A' + drives.current)) + ":\\VEMRO.EXE";
    }
    const char* shift = std::getenv("VEMRO_SHIFT");
    if (shift && std::strcmp(shift, "1") == 0) machine.shift_now = true;
    return true;
}
