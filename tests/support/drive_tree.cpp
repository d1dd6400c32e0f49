/*
 * Maps MS-DOS paths to host paths under a temporary root, and creates, reads and removes the files
 * there. A path is first split into a drive letter and a relative part; the drive picks a
 * one-letter directory under the root, and the relative part is then matched against the names on
 * disk. The RunResult methods chain these steps, so a test finds a file whatever letter case it
 * has on disk.
 */
#include "support/drive_tree.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "common/shift_jis.h"
#include "support/scenario.h"

void make_directories(const std::string& path) {
    // Cuts the path at each slash and at its end: "/tmp/r/a" makes "/tmp", "/tmp/r", then
    // "/tmp/r/a". Starting at 1 skips the empty prefix before a leading slash, and a directory
    // that already exists just makes its mkdir fail unnoticed.
    for (std::size_t i = 1; i <= path.size(); ++i)
        if (i == path.size() || path[i] == '/') ::mkdir(path.substr(0, i).c_str(), 0755);
}

bool split_dos_path(const std::string& dos_path, char& drive, std::string& rest) {
    if (dos_path.size() < 2 || dos_path[1] != ':') return false;
    drive = static_cast<char>(std::toupper(static_cast<unsigned char>(dos_path[0])));
    rest.clear();
    for (const char* p = dos_path.c_str() + 2; *p != '\0';) {
        const char* next = next_character(p);
        if (*p == '\\' || *p == '/') {
            // A leading separator is dropped, which keeps the result relative: "a:\DIR\F" gives
            // drive 'A' and "DIR/F".
            if (!rest.empty()) rest.push_back('/');
        } else {
            rest.append(p, next);  // a double-byte character whole, its second byte maybe 0x5C
        }
        p = next;
    }
    return true;
}

std::string drive_directory(const std::string& root, char drive) {
    return root + "/" + static_cast<char>(std::tolower(static_cast<unsigned char>(drive)));
}

std::string resolve_case_insensitively(const std::string& base, const std::string& rest) {
    std::string path = base;
    std::stringstream parts(rest);
    std::string part;
    while (std::getline(parts, part, '/')) {
        if (part.empty()) continue;
        std::string found = part;
        if (DIR* dir = ::opendir(path.c_str())) {
            while (dirent* e = ::readdir(dir)) {
                if (::strcasecmp(e->d_name, part.c_str()) == 0) {
                    found = e->d_name;
                    // An exact match ends the search; otherwise the last entry that differs only
                    // in case wins.
                    if (found == part) break;
                }
            }
            ::closedir(dir);
        }
        path += "/" + found;
    }
    return path;
}

std::string read_host_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void write_host_file(const std::string& path, const std::string& bytes) {
    make_directories(path.substr(0, path.rfind('/')));
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    if (!out) throw std::runtime_error("cannot write " + path);
}

void remove_tree(const std::string& path) {
    if (DIR* dir = ::opendir(path.c_str())) {
        while (dirent* e = ::readdir(dir)) {
            const std::string name = e->d_name;
            if (name == "." || name == "..") continue;
            const std::string child = path + "/" + name;
            struct stat st;
            // lstat does not follow links, so a symbolic link to a directory is unlinked itself
            // and its target is never entered.
            if (::lstat(child.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
                remove_tree(child);
            else
                ::unlink(child.c_str());
        }
        ::closedir(dir);
    }
    ::rmdir(path.c_str());
}

std::string make_temporary_root() {
    // A writable array, because mkdtemp replaces the X's in place.
    char name[] = "/tmp/vemro-test.XXXXXX";
    if (!::mkdtemp(name)) throw std::runtime_error("mkdtemp failed");
    return name;
}

TemporaryTree::~TemporaryTree() {
    // Only the variable's presence counts, even with an empty value.
    if (!std::getenv("VEMRO_KEEP_TEST_FILES")) remove_tree(path);
}

// ---- files afterwards ----

std::string RunResult::host_path(const std::string& dos_path) const {
    char d;
    std::string rest;
    if (!split_dos_path(dos_path, d, rest)) return {};
    return resolve_case_insensitively(drive_directory(root, d), rest);
}

bool RunResult::exists(const std::string& dos_path) const {
    struct stat st;
    // A path without a drive gives an empty host path, on which stat fails; a directory is not
    // counted as a file either.
    return ::stat(host_path(dos_path).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string RunResult::file(const std::string& dos_path) const {
    return exists(dos_path) ? read_host_file(host_path(dos_path)) : std::string{};
}
