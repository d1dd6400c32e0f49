// Host notes of the reader's fatal errors. A path is named as MS-DOS gives
// it when it is plain ASCII, and always by its host path where it has one.
#include "deffile/start_notes.h"

#include <sys/stat.h>

#include <string>

#include "platform/dos_files.h"
#include "platform/dos_paths.h"
#include "platform/machine.h"
#include "state/program_state.h"

namespace {

bool is_ascii(const char* text) {
    for (; *text != '\0'; ++text)
        if (static_cast<unsigned char>(*text) >= 0x80 || static_cast<unsigned char>(*text) < 0x20) return false;
    return true;
}

// "A:\VEMRO.DAT (/home/me/dos/VEMRO.DAT)", or as much of it as can be told.
std::string named(const char* dos_path) {
    std::string host;
    const bool has_host = dos_host_path(dos_path, host);
    std::string text = "the file";
    if (is_ascii(dos_path)) {
        // Relative paths start at the root of the current drive.
        const bool has_drive = dos_path[0] != '\0' && dos_path[1] == ':';
        text = has_drive ? "" : std::string(1, static_cast<char>('A' + machine.drives.current)) + ":";
        if (!has_drive && dos_path[0] != '\\') text += "\\";
        text += dos_path;
    }
    if (has_host) text += " (" + host + ")";
    return text;
}

std::string drive_map() {
    std::string map;
    for (int d = 0; d < 26; ++d) {
        const std::string what = dos_drive_description(d);
        if (!what.empty()) map += (map.empty() ? "" : ", ") + std::string(1, static_cast<char>('A' + d)) + ": " + what;
    }
    return "drives (from " + dos_drive_map_source() + "): " + (map.empty() ? "none" : map);
}

// Why a path names no readable file.
std::string why_missing(const char* dos_path) {
    const int drive = dos_path_drive(dos_path);
    if (drive < 0 || drive >= 26 || machine.drives.root[drive].empty())
        return std::string("drive ") + static_cast<char>('A' + (drive < 0 ? 0 : drive)) + ": is not one of the drives";
    if (machine.drives.is_image[drive]) return "there is no such file on that drive";
    std::string host;
    if (!dos_host_path(dos_path, host)) return "its directory is not there";
    struct stat info {};
    if (stat(host.c_str(), &info) != 0) return "there is no such file there";
    if (S_ISDIR(info.st_mode)) return "that is a directory";
    return "it is there but cannot be read (a hidden or system file, or no permission)";
}

}  // namespace

void note_definition_file_missing(const char* dos_path) {
    std::string note = "vemro: fatal error 54: the definition file " + named(dos_path) +
                       " was looked for: " + why_missing(dos_path) + "; " + drive_map();
    if (settings.data_dir[0] != '\0')
        note += "; data directory (D=): " + std::string(is_ascii(settings.data_dir) ? settings.data_dir : "set");
    machine.host_notes += note + "\n";
}

void note_option_block_unclosed(const char* dos_path, long start_line) {
    machine.host_notes += "vemro: fatal error 56: the option block of " + named(dos_path) +
                          " opened by ^DEF_START at line " + std::to_string(start_line) +
                          " has no ^DEF_END line (exactly so, nothing after it): the file ends inside the block\n";
}
