// MS-DOS path resolution over the drive map. Names are matched one component
// at a time against the host directory, so ".." pops a name that was really
// found and never climbs past the drive's root; the kernel never sees "..".
// The real path of the result (or of its directory, for a new name) must lie
// inside the real path of the root, so a symlink cannot lead outside either.
#include "platform/dos_paths.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "common/shift_jis.h"
#include "platform/machine.h"

namespace {

bool is_separator(char c) { return c == '\\' || c == '/'; }

// lstat does not follow a symlink, so a dangling link still counts as an entry and its name is
// never taken for free.
bool host_exists(const std::string& path) {
    struct stat info;
    return lstat(path.c_str(), &info) == 0;
}

bool is_directory(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Finds the entry of dir that name stands for: the exact name when present,
// else the first (in byte order) that matches without regard to case.
bool find_entry(const std::string& dir, const std::string& name, std::string& found) {
    // An exact spelling wins without reading the directory, so a file stays reachable by its own
    // name even when another entry differs from it only in case.
    if (host_exists(dir + "/" + name)) {
        found = name;
        return true;
    }
    DIR* stream = opendir(dir.c_str());
    if (!stream) return false;
    bool any = false;
    while (dirent* entry = readdir(stream)) {
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
        if (!dos_names_match(entry->d_name, name.c_str())) continue;
        // readdir gives no fixed order; keeping the smallest match makes the same name lead to the
        // same file on each call.
        if (!any || std::strcmp(entry->d_name, found.c_str()) < 0) found = entry->d_name;
        any = true;
    }
    closedir(stream);
    return any;
}

bool real_path(const std::string& path, std::string& real) {
    char buffer[PATH_MAX];
    if (!realpath(path.c_str(), buffer)) return false;
    real = buffer;
    return true;
}

// Both arguments must be real paths already. The character after the prefix has to be a slash, so
// that with the root "/u/a" the path "/u/a/X" passes and "/u/ab" does not. The root "/" is handled
// first, since it already ends in the slash that test looks for.
bool inside(const std::string& real, const std::string& real_root) {
    if (real == real_root) return true;
    if (real_root == "/") return true;
    return real.size() > real_root.size() && real.compare(0, real_root.size(), real_root) == 0 &&
           real[real_root.size()] == '/';
}

std::string join(const std::string& root, const std::vector<std::string>& names, std::size_t count) {
    std::string path = root;
    for (std::size_t i = 0; i < count; ++i) path += "/" + names[i];
    return path;
}

}  // namespace

bool is_regular_file(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// Compares two names character by character. The second byte of a double-byte character must be
// equal as it stands: it can fall in the range of the ASCII letters, where folding case would make
// two different characters match.
bool dos_names_match(const char* a, const char* b) {
    for (std::size_t i = 0;; ++i) {
        const unsigned char x = static_cast<unsigned char>(a[i]);
        if (upper_ascii(a[i]) != upper_ascii(b[i])) return false;
        if (x == 0) return true;
        if (is_lead_byte(x)) {
            ++i;
            if (a[i] != b[i]) return false;
            // Both names end right after a lead byte. Without this return the loop would step over
            // the terminators and read past both strings.
            if (a[i] == 0) return true;
        }
    }
}

// Reads the whole directory even when the exact name is there, because find_entry would settle on
// one spelling and hide the other.
bool host_name_clash(const ResolvedPath& resolved, std::string& first, std::string& second) {
    const std::size_t slash = resolved.host.rfind('/');
    if (slash == std::string::npos) return false;
    const std::string dir = resolved.host.substr(0, slash);
    const std::string name = resolved.host.substr(slash + 1);
    DIR* stream = opendir(dir.c_str());
    if (!stream) return false;
    std::vector<std::string> spellings;
    while (dirent* entry = readdir(stream))
        if (dos_names_match(entry->d_name, name.c_str())) spellings.emplace_back(entry->d_name);
    closedir(stream);
    if (spellings.size() < 2) return false;
    // Sorted, so that the same two spellings are reported whatever order the directory lists them
    // in.
    std::sort(spellings.begin(), spellings.end());
    first = dir + "/" + spellings[0];
    second = dir + "/" + spellings[1];
    return true;
}

// "B:FILE" gives 1, "FILE" gives the current drive, and "1:FILE" gives -1, as the character before
// the colon is no letter.
int dos_path_drive(const char* path) {
    if (path[0] != '\0' && path[1] == ':') {
        const char letter = upper_ascii(path[0]);
        return (letter >= 'A' && letter <= 'Z') ? letter - 'A' : -1;
    }
    return machine.drives.current;
}

// Leading, doubled and trailing separators yield no words, so "B:FILE" and "B:\FILE" both give
// just FILE: names count from the drive's root, with no current directory.
std::vector<std::string> dos_path_words(const char* path) {
    const char* rest = (path[0] != '\0' && path[1] == ':') ? path + 2 : path;
    std::vector<std::string> words;
    for (const char* p = rest; *p;) {
        if (is_separator(*p)) {
            ++p;
            continue;
        }
        const char* end = p;
        while (*end && !is_separator(*end)) end = next_character(end);  // a second byte 0x5C is no separator
        words.emplace_back(p, end);
        p = end;
    }
    return words;
}

// With drive B: on /u/b, "B:\DEV\..\vemro.dat" pushes the host's spelling of DEV, pops it again,
// then finds VEMRO.DAT and yields /u/b/VEMRO.DAT. The result is filled in only on success; a
// failure leaves it untouched.
bool resolve_dos_path(const char* path, bool may_be_new, ResolvedPath& resolved) {
    if (!path) return false;
    int drive = dos_path_drive(path);
    if (drive < 0 || drive >= 26) return false;
    const std::string& root = machine.drives.root[drive];
    if (root.empty() || machine.drives.is_image[drive]) return false;  // no disk; an image has no host paths
    const std::vector<std::string> words = dos_path_words(path);

    std::vector<std::string> names;  // the host names found so far
    // Starts true so that a path without words, such as "A:\", resolves to the drive's root as
    // something that exists.
    bool last_exists = true;
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string& word = words[i];
        bool last = i + 1 == words.size();
        if (word == ".") continue;
        if (word == "..") {
            if (names.empty()) return false;  // past the root
            names.pop_back();
            continue;
        }
        std::string dir = join(root, names, names.size());
        if (!is_directory(dir)) return false;
        std::string found;
        if (find_entry(dir, word, found)) {
            names.push_back(found);
        } else if (last && may_be_new) {
            names.push_back(word);
            last_exists = false;
        } else {
            return false;
        }
    }

    std::string host = join(root, names, names.size());
    std::string real_root, real;
    if (!real_path(root, real_root)) return false;
    if (last_exists) {
        if (!real_path(host, real)) return false;  // also a dangling symlink
    } else {
        // realpath fails on a name that does not exist, so the directory that will hold the new
        // name is checked instead. The new name was pushed last, so dropping one name leaves that
        // directory.
        if (!real_path(join(root, names, names.size() - 1), real)) return false;
    }
    if (!inside(real, real_root)) return false;

    resolved.drive = drive;
    resolved.host = host;
    resolved.exists = last_exists;
    return true;
}

// Works on absolute host paths and confines them to no root: "." and ".." are copied through for
// the kernel to interpret, and empty names from doubled slashes are skipped.
bool find_host_path_any_case(const std::string& path, std::string& found) {
    if (path.empty() || path[0] != '/') return false;
    std::string host;
    std::size_t start = 1;
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        const std::string name = path.substr(start, end - start);
        start = end + 1;
        if (name.empty() || name == "." || name == "..") {
            if (!name.empty()) host += "/" + name;
            continue;
        }
        std::string entry;
        if (!find_entry(host.empty() ? "/" : host, name, entry)) return false;
        host += "/" + entry;
    }
    found = host.empty() ? "/" : host;
    return true;
}

// Resolves only the directory and looks the last name up itself, as resolve_dos_path refuses a
// dangling link. For a bare "FILE" the directory part is empty, which resolves to the current
// drive's root. The outputs mean something only when the result is true.
bool dos_symbolic_link(const char* path, std::string& link, std::string& target) {
    if (!path) return false;
    const char* name = path;
    for (const char* p = path; *p; p = next_character(p))
        if (is_separator(*p) || (p == path + 1 && *p == ':')) name = p + 1;
    const std::string directory(path, static_cast<std::size_t>(name - path));
    ResolvedPath parent;
    std::string found;
    if (*name == '\0' || !resolve_dos_path(directory.c_str(), false, parent) || !is_directory(parent.host) ||
        !find_entry(parent.host, name, found))
        return false;
    struct stat info;
    link = parent.host + "/" + found;
    if (lstat(link.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return false;
    char buffer[PATH_MAX];
    // readlink writes no terminator, so the string is built from the returned length.
    const ssize_t length = readlink(link.c_str(), buffer, sizeof buffer - 1);
    target = length < 0 ? std::string("(unreadable)") : std::string(buffer, static_cast<std::size_t>(length));
    return true;
}
