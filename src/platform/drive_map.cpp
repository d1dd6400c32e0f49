// The drive map and start-up settings: VEMRO_DRIVES=A=/dir,B=/disk.hdi:2
// (the first drive listed is current), else the drive-map file
// $XDG_CONFIG_HOME/vemro/drives (~/.config/vemro/drives), one A=PATH a line
// with "#" comments, else A: is the process's current directory. A path that
// is a regular file is a disk image; ":N" after it picks its N-th FAT
// partition. VEMRO_PROGRAM is the program's own MS-DOS path, VEMRO_SHIFT=1
// holds SHIFT at start. Each mapped drive is exported to host programs as
// VEMRO_DRIVE_X. The process then works in the root of the current
// drive, as MS-DOS boots in the root (for an image drive: the directory that
// holds the image). A damaged image is a drive that is not ready, said in
// one line on standard error.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "common/shift_jis.h"
#include "platform/dos_paths.h"
#include "platform/drive_images.h"
#include "platform/machine.h"

namespace {

bool real_path(const std::string& path, std::string& real) {
    char buffer[PATH_MAX];
    if (!realpath(path.c_str(), buffer)) return false;
    real = buffer;
    return true;
}

// "dos.hdi:2" names partition 2 of dos.hdi when dos.hdi is a file.
bool split_partition(const std::string& path, std::string& image, int& partition) {
    const std::size_t colon = path.rfind(':');
    if (colon == std::string::npos || colon + 1 >= path.size() || path.size() - colon > 4) return false;
    for (std::size_t i = colon + 1; i < path.size(); ++i)
        if (!std::isdigit(static_cast<unsigned char>(path[i]))) return false;
    if (!is_regular_file(path.substr(0, colon)) || is_regular_file(path)) return false;
    image = path.substr(0, colon);
    partition = std::atoi(path.c_str() + colon + 1);
    return partition >= 1;
}

// Maps one drive to a directory or an image, stored by its real path.
bool map_drive(DriveMap& drives, int drive, const std::string& path, const std::string& origin, std::string& error) {
    const std::string letter(1, static_cast<char>('A' + drive));
    std::string file = path, real;
    int partition = 0;
    struct stat info;
    if (split_partition(path, file, partition) || is_regular_file(path)) {
        if (!real_path(file, real)) {
            error = origin + "drive " + letter + ": the image \"" + file + "\" cannot be found";
            return false;
        }
        for (int other = 0; other < 26; ++other)
            if (drives.is_image[other] && drives.root[other] == real &&
                std::max(drives.image[other].partition, 1) == std::max(partition, 1)) {  // 0 is the first
                error = origin + "drives " + std::string(1, static_cast<char>('A' + other)) + ": and " + letter +
                        ": are the same volume of " + file;
                return false;
            }
        drives.root[drive] = real;
        drives.is_image[drive] = true;
        drives.image[drive].partition = partition;
        return true;
    }
    if (path.empty() || stat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || !real_path(path, real)) {
        error = origin + "drive " + letter + ": the directory \"" + path + "\" does not exist";
        return false;
    }
    drives.root[drive] = real;
    return true;
}

// One "X=PATH" item; the first one mapped becomes the current drive.
bool map_item(const std::string& item, const std::string& origin, DriveMap& drives, bool& first, std::string& error) {
    const char letter = item.empty() ? '\0' : upper_ascii(item[0]);
    if (item.size() < 3 || letter < 'A' || letter > 'Z' || item[1] != '=') {
        error = origin + "\"" + item + "\" is not of the form X=/directory or X=/image";
        return false;
    }
    const int drive = letter - 'A';
    if (!drives.root[drive].empty()) {
        error = origin + "drive " + letter + ": is mapped twice";
        return false;
    }
    if (!map_drive(drives, drive, item.substr(2), origin, error)) return false;
    if (first) drives.current = drive;
    first = false;
    return true;
}

bool parse_drives(const char* text, DriveMap& drives, std::string& error) {
    const std::string list = text;
    bool first = true;
    std::size_t start = 0;
    while (start <= list.size()) {
        std::size_t end = list.find(',', start);
        if (end == std::string::npos) end = list.size();
        if (!map_item(list.substr(start, end - start), "VEMRO_DRIVES: ", drives, first, error)) return false;
        start = end + 1;
    }
    return true;
}

std::string trimmed(const std::string& text) {
    std::size_t start = 0, end = text.size();
    while (start < end && std::isspace(static_cast<unsigned char>(text[start]))) ++start;
    while (end > start && std::isspace(static_cast<unsigned char>(text[end - 1]))) --end;
    return text.substr(start, end - start);
}

// The drive-map file: "#" starts a comment (at the start of a line, or after
// a blank), blanks around "=" and the path do not count; a relative path is taken from the file's own directory, "~/"
// from the home directory.
bool read_drive_file(const std::string& file, DriveMap& drives, std::string& error) {
    std::ifstream in(file);
    if (!in) {
        error = file + ": cannot be read";
        return false;
    }
    const std::string directory = file.substr(0, file.rfind('/'));
    const char* home = std::getenv("HOME");
    bool first = true, any = false;
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        for (std::size_t hash = line.find('#'); hash != std::string::npos; hash = line.find('#', hash + 1))
            if (hash == 0 || std::isspace(static_cast<unsigned char>(line[hash - 1]))) {
                line.erase(hash);
                break;
            }
        line = trimmed(line);
        if (line.empty()) continue;
        const std::size_t equals = line.find('=');
        if (equals != std::string::npos && trimmed(line.substr(0, equals)).size() == 1) {
            line = trimmed(line.substr(0, equals)) + line.substr(equals);  // "A = x" as "A=x"
            std::string path = trimmed(line.substr(2));
            if (path.compare(0, 2, "~/") == 0 && home) path = std::string(home) + path.substr(1);
            if (!path.empty() && path[0] != '/') path = directory + "/" + path;
            line = line.substr(0, 2) + path;
        }
        if (!map_item(line, file + ":" + std::to_string(number) + ": ", drives, first, error)) return false;
        any = true;
    }
    if (!any) error = file + ": maps no drive";
    return any;
}

std::string drive_file_path() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config && config[0] == '/') return std::string(config) + "/vemro/drives";
    const char* home = std::getenv("HOME");
    return home && *home ? std::string(home) + "/.config/vemro/drives" : std::string();
}

bool map_current_directory(DriveMap& drives, std::string& error) {
    char here[PATH_MAX];
    if (!getcwd(here, sizeof here)) {
        error = "the current directory cannot be determined";
        return false;
    }
    drives.current = 0;
    drives.source = "the current directory (neither VEMRO_DRIVES nor " + drive_file_path() + " is set)";
    return map_drive(drives, 0, here, "", error);
}

bool make_drive_map(DriveMap& drives, std::string& error) {
    if (const char* mapping = std::getenv("VEMRO_DRIVES")) {
        drives.source = "VEMRO_DRIVES";
        return parse_drives(mapping, drives, error);
    }
    const std::string file = drive_file_path();
    struct stat info;
    if (!file.empty() && stat(file.c_str(), &info) == 0) {
        drives.source = file;
        return read_drive_file(file, drives, error);
    }
    return map_current_directory(drives, error);
}

// VEMRO_DRIVE_A=/u/dos.hdi:1 and so on for every mapped drive: the
// rebooter and other host programs learn which image or directory a drive
// letter is, whichever way the map was given.
void export_drive_paths(const DriveMap& drives) {
    for (int drive = 0; drive < 26; ++drive) {
        std::string name = "VEMRO_DRIVE_";
        name += static_cast<char>('A' + drive);
        std::string value = drives.root[drive];
        if (drives.is_image[drive] && drives.image[drive].partition > 0)
            value += ":" + std::to_string(drives.image[drive].partition);
        if (value.empty())
            unsetenv(name.c_str());
        else
            setenv(name.c_str(), value.c_str(), 1);
    }
}

}  // namespace

bool machine_start_from_environment(std::string& error) {
    DriveMap drives;
    if (!make_drive_map(drives, error)) return false;
    const std::string directory = drive_host_directory(drives, drives.current);
    if (chdir(directory.c_str()) != 0) {
        error = "cannot change to the directory \"" + directory + "\"";
        return false;
    }
    open_drive_images(drives);
    for (int drive = 0; drive < 26; ++drive)
        if (drives.is_image[drive] && !drives.image[drive].volume)
            std::fprintf(stderr, "vemro: drive %c: is not ready: %s\n", 'A' + drive,
                         drives.image[drive].problem.c_str());
    close_drive_images(machine.drives);  // a map made before this one
    machine.drives = drives;
    export_drive_paths(drives);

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
