// Resolution of MS-DOS paths to host paths inside the mapped drives (shared
// by the file services and program execution). A path is an optional drive
// "X:", then names separated by backslashes or slashes; relative paths start
// at the drive's root, which is always the current directory. Names match
// without regard to ASCII case (an exact match wins); a new name keeps its
// case as written. The result never lies outside the drive's root, symlinks
// included.
#pragma once

#include <string>
#include <vector>

struct ResolvedPath {
    int drive = 0;
    std::string host;     // the host path, free of "." and ".."
    bool exists = false;  // something exists under that name
};

// The names of a path after its "X:" prefix, split at backslashes and
// slashes (a Shift-JIS second byte 0x5C is no separator); "." and ".."
// are left for the caller to settle.
std::vector<std::string> dos_path_words(const char* path);

// Resolves a path. With may_be_new the last name need not exist (its
// directory must); otherwise it must. False when it names nothing usable.
bool resolve_dos_path(const char* path, bool may_be_new, ResolvedPath& resolved);

// Two host names in the directory of a resolved path that are both spellings
// of its last name (names that differ only in case): true with the two host
// paths, in byte order.
bool host_name_clash(const ResolvedPath& resolved, std::string& first, std::string& second);

// True when the host path names a regular file (a symbolic link followed).
bool is_regular_file(const std::string& path);

// MS-DOS name comparison: ASCII letters without regard to case, the second
// byte of a Shift-JIS character exactly.
bool dos_names_match(const char* a, const char* b);

// The drive a path names ("X:" prefix, else the current drive); -1 when the
// letter is no drive letter at all.
int dos_path_drive(const char* path);

// A host path (absolute, "/" separated) found name by name without regard to
// ASCII case, an exact name winning, as for MS-DOS names; for a value that
// reached the program upper-cased. False when some name is not found.
bool find_host_path_any_case(const std::string& path, std::string& found);

// True when the last name of path is a symbolic link on the host (wherever
// it points, dangling too), with the link's host path and its target as
// written in the link.
bool dos_symbolic_link(const char* path, std::string& link, std::string& target);
