// Path resolution never leaves the drive: for any MS-DOS path, what it
// resolves to (or, for a new name, its directory) lies inside drive A:'s
// directory, although the tree holds symlinks that lead outside.
#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/dos_paths.h"
#include "platform/machine.h"

namespace fs = std::filesystem;

namespace {

// Canonical path of drive A:'s directory; while it is empty, the tree has not been built yet.
std::string real_root;
fs::path tree;

void remove_tree() {
    std::error_code ignored;
    fs::remove_all(tree, ignored);
}

void set_up_tree() {
    char pattern[] = "/tmp/vemro-paths-fuzz.XXXXXX";
    if (!mkdtemp(pattern)) abort();
    fs::path base = pattern, a = base / "a";
    tree = base;
    // Registered once tree is set, since the handler takes no argument and removes whatever tree
    // names.
    std::atexit(remove_tree);
    fs::create_directories(a / "DIR" / "Sub");
    fs::create_directories(base / "outside");
    for (const char* name : {"VEMRO.DAT", "DIR/Sub.txt", "DIR/Sub/deep.txt"}) {
        FILE* file = std::fopen((a / name).c_str(), "w");
        if (!file || std::fclose(file) != 0) abort();
    }
    fs::create_symlink(base / "outside", a / "out");
    // Read from a/DIR, "../.." ends at base, one level above the drive's root.
    fs::create_symlink("../..", a / "DIR" / "up");
    fs::create_symlink("Sub", a / "DIR" / "in");
    fs::create_symlink("/", a / "slash");
    machine.drives.root[0] = a.string();
    machine.drives.current = 0;
    // Canonical, because inside() compares it with realpath output; a symlink in the path to /tmp
    // would otherwise break the prefix match.
    real_root = fs::canonical(a).string();
}

bool inside(const std::string& path) {
    char real[PATH_MAX];
    // A path that does not exist also counts as outside.
    if (!realpath(path.c_str(), real)) return false;
    std::string r = real;
    // The slash test keeps a sibling such as "/x/ab" from passing as inside "/x/a".
    return r == real_root || (r.compare(0, real_root.size(), real_root) == 0 && r[real_root.size()] == '/');
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (real_root.empty()) set_up_tree();
    if (size == 0 || size > 300) return 0;
    bool may_be_new = data[0] & 1;
    std::string path(reinterpret_cast<const char*>(data + 1), size - 1);
    // c_str() would cut the path at a NUL.
    if (path.find('\0') != std::string::npos) return 0;
    ResolvedPath resolved;
    if (!resolve_dos_path(path.c_str(), may_be_new, resolved)) return 0;
    // A new name has nothing for realpath to find, so its parent directory is checked instead.
    std::string checked = resolved.exists ? resolved.host : fs::path(resolved.host).parent_path().string();
    if (resolved.drive != 0 || !inside(checked)) {
        std::fprintf(stderr, "escaped: \"%s\" -> %s\n", path.c_str(), resolved.host.c_str());
        abort();
    }
    return 0;
}
