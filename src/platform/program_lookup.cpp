// Finding the host program a name stands for: on a mapped drive, as a host
// path, or on PATH, whatever the case of its name.
#include "platform/program_lookup.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "common/shift_jis.h"
#include "platform/dos_paths.h"
#include "platform/machine.h"

namespace {

// Turns a program name into the host path of an executable file, or into words that say why there
// is none. find_program tries the mapped drives, then an absolute host path, then PATH, and the
// first stage that applies settles the answer. program_not_started repeats those stages in the
// same order to find where the search failed, so a change to one must be matched in the other.
bool is_executable_file(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(path.c_str(), X_OK) == 0;
}

// Searches the directories of PATH for name, exactly or without regard to case.
bool search_path(const std::string& name, bool any_case, std::string& found) {
    const char* variable = std::getenv("PATH");
    std::string path = variable && *variable ? variable : "/usr/local/bin:/usr/bin:/bin";
    std::size_t start = 0;
    // The last directory has no colon after it: for /a:/b the second round sets end to 5 and start
    // to 6, past the size, and the loop ends.
    while (start <= path.size()) {
        std::size_t end = path.find(':', start);
        if (end == std::string::npos) end = path.size();
        std::string dir = path.substr(start, end - start);
        start = end + 1;
        if (dir.empty()) continue;  // the current directory is the drive, searched already
        if (!any_case) {
            if (is_executable_file(dir + "/" + name)) {
                found = dir + "/" + name;
                return true;
            }
            continue;
        }
        DIR* stream = opendir(dir.c_str());
        if (!stream) continue;
        // readdir gives names in no fixed order, so the smallest in byte order is taken: of Ed and
        // ed, Ed wins on each run.
        std::string best;
        while (dirent* entry = readdir(stream))
            if (dos_names_match(entry->d_name, name.c_str()) && is_executable_file(dir + "/" + entry->d_name) &&
                (best.empty() || std::strcmp(entry->d_name, best.c_str()) < 0))
                best = entry->d_name;
        closedir(stream);
        if (!best.empty()) {
            found = dir + "/" + best;
            return true;
        }
    }
    return false;
}

}  // namespace

bool find_program(const std::string& name, std::string& host) {
    ResolvedPath resolved;
    if (resolve_dos_path(name.c_str(), false, resolved) && is_regular_file(resolved.host)) {
        host = resolved.host;
        // A regular file on a drive ends the search even when it is not executable; PATH is not
        // tried, and host still names the file.
        return is_executable_file(host);
    }
    if (name[0] == '/') return find_host_path_any_case(name, host) && is_executable_file(host);
    if (find_character(name.c_str(), "/\\:") != nullptr) return false;
    // The exact spelling is sought through the whole of PATH first, so an exact match in the last
    // directory beats another spelling in the first.
    return search_path(name, false, host) || search_path(name, true, host);
}

// The text continues a sentence that begins with the program's name. exec_error is used only when
// the program can be found, so the start itself failed.
std::string program_not_started(const std::string& name, int exec_error) {
    if (name.empty()) return "is blank: there is no program to start";
    std::string host;
    if (find_program(name, host))
        return "was found as " + host + " but cannot be started: " + std::strerror(exec_error);
    ResolvedPath resolved;
    if (resolve_dos_path(name.c_str(), false, resolved) && is_regular_file(resolved.host))
        return "was found as " + resolved.host + " but cannot be started: it is not executable";
    if (name[0] == '/') {
        if (find_host_path_any_case(name, host)) return "was found as " + host + " but it is not an executable file";
        return "is not found: no host file " + name;
    }
    const int drive = dos_path_drive(name.c_str());
    const bool has_drive = name.size() >= 2 && name[1] == ':';
    std::string dos_path = name;
    // With A: as the drive, ED.EXE is shown as A:\ED.EXE and \BIN\ED.EXE as A:\BIN\ED.EXE.
    if (!has_drive && drive >= 0)
        dos_path = std::string(1, static_cast<char>('A' + drive)) + ":" + (name[0] == '\\' ? "" : "\\") + name;
    std::string where = dos_path;
    // The test for a negative drive must come first, as the number is then used as an index.
    if (drive < 0 || machine.drives.root[drive].empty())
        where += " (its drive is not in VEMRO_DRIVES)";
    else if (resolve_dos_path(name.c_str(), true, resolved))
        where += " (" + resolved.host + ")";
    // A name with a separator or a colon was not sought on PATH, so the message leaves PATH out.
    if (find_character(name.c_str(), "/\\:") != nullptr) return "is not found: no file " + where;
    const char* path = std::getenv("PATH");
    return "is not found: not " + where + ", nor on PATH (" +
           (path && *path ? std::string(path) : std::string("unset: /usr/local/bin:/usr/bin:/bin")) + ")";
}
