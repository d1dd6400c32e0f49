// Drive trees on the host: a temporary directory per run with one directory
// per mapped drive (drive X in root/x), and MS-DOS paths turned into host
// paths on it.
#pragma once

#include <string>

// A temporary directory tree, removed with its last owner (kept when
// VEMRO_KEEP_TEST_FILES is set, for looking at a failing run).
struct TemporaryTree {
    std::string path;
    explicit TemporaryTree(std::string p) : path(std::move(p)) {}
    ~TemporaryTree();
    TemporaryTree(const TemporaryTree&) = delete;
    TemporaryTree& operator=(const TemporaryTree&) = delete;
};

// A fresh directory under /tmp.
std::string make_temporary_root();
void make_directories(const std::string& path);
void remove_tree(const std::string& path);

// "A:\DIR\FILE" to its drive letter (upper case) and the relative host path
// "DIR/FILE"; false when it names no drive.
bool split_dos_path(const std::string& dos_path, char& drive, std::string& rest);
// The directory of a drive in a tree: root + "/a" for A:.
std::string drive_directory(const std::string& root, char drive);
// Finds an existing name case-insensitively, component by component; a
// component not found is kept as given.
std::string resolve_case_insensitively(const std::string& base, const std::string& rest);

std::string read_host_file(const std::string& path);  // "" when unreadable
// Creates the directories on the way; throws when the file cannot be written.
void write_host_file(const std::string& path, const std::string& bytes);
