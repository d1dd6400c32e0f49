// MS-DOS directory services over host directories: existence, the directory
// search for one file, rename, delete, a file's host permissions, and the
// checks on names (not a file; two host spellings). The overlay, when
// active, answers for the names it holds; an image drive's names are
// answered by its volume (dos_image_files.h).
#include "platform/dos_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/dos_file_handle.h"
#include "platform/dos_file_stamps.h"
#include "platform/dos_image_files.h"
#include "platform/dos_paths.h"
#include "platform/drive_images.h"
#include "platform/drive_overlay.h"
#include "platform/machine.h"

namespace {

bool on_image(const char* path) { return drive_is_image(dos_path_drive(path)); }

}  // namespace

// The overlay's answer is final for a name it holds, even when that answer is that the file does
// not exist. Otherwise the drive decides between the image's volume and the host, where stat
// follows links and only a regular file counts.
bool dos_file_exists(const char* path) {
    if (const auto held = overlay_lookup(path)) return held->exists;
    if (on_image(path)) return image_file_exists(path);
    ResolvedPath resolved;
    struct stat info;
    return resolve_dos_path(path, false, resolved) && stat(resolved.host.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// A null entry asks only whether the file exists. An entry is filled only when the file is found.
bool dos_find_file(const char* path, DosDirEntry* entry) {
    hand_over_all();  // the size counts everything written
    ResolvedPath resolved;
    // Zeroed because the overlay branch sets only the time in seconds and the size; the
    // nanoseconds read below then stay 0.
    struct stat info {};
    if (const auto held = overlay_lookup(path)) {
        if (!held->exists) return false;
        info.st_mtime = held->modified;
        info.st_size = static_cast<off_t>(held->bytes.size());
    } else if (on_image(path)) {
        return image_find_file(path, entry);
    } else if (!resolve_dos_path(path, false, resolved) || stat(resolved.host.c_str(), &info) != 0 ||
               !S_ISREG(info.st_mode))
        return false;
    if (entry) {
        pack_host_time(info.st_mtime, *entry);
        // The full host time goes along with the packed one, whose two-second steps are too coarse
        // for dos_take_exact_time to copy a stamp from.
        entry->host_time_ns = static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec;
        // The entry's size has 32 bits, so a larger file reports 0xFFFFFFFF instead of a size
        // wrapped round to a small number.
        entry->size = info.st_size > 0xFFFFFFFF ? 0xFFFFFFFFu : static_cast<std::uint32_t>(info.st_size);
    }
    return true;
}

// The fault check comes first, so each call counts as one operation whatever its outcome. An
// active overlay then takes the whole rename, not just the names it holds as in the lookups above.
bool dos_rename(const char* from, const char* to) {
    if (injected_fault("rename", from)) return false;
    if (overlay_active()) return overlay_rename(from, to);
    if (on_image(from) || on_image(to)) return image_rename(from, to, false);
    ResolvedPath source, target;
    if (!resolve_dos_path(from, false, source) || !resolve_dos_path(to, true, target)) return false;
    // Both names must be on one drive, so a single write-protection check covers source and
    // target.
    if (source.drive != target.drive || write_protected(source.drive)) return false;
    if (target.exists) return false;  // MS-DOS refuses a name that exists, in any case
    if (ambiguous(source)) return false;
    struct stat info;
    // lstat looks at the name itself without following a link. Only directories are turned away
    // here, whereas dos_delete insists on a regular file.
    if (lstat(source.host.c_str(), &info) != 0 || S_ISDIR(info.st_mode)) return false;
    return rename_without_replacing(source.host, target.host);  // keeps a target that appeared meanwhile
}

bool dos_delete(const char* path) {
    if (injected_fault("delete", path)) return false;
    if (overlay_active()) return overlay_delete(path);
    if (on_image(path)) return image_delete(path);
    ResolvedPath resolved;
    // The name is resolved first because the two checks after it read what that fills in.
    if (!resolve_dos_path(path, false, resolved) || write_protected(resolved.drive) || ambiguous(resolved))
        return false;
    struct stat info;
    if (lstat(resolved.host.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
    return unlink(resolved.host.c_str()) == 0;
}

int dos_current_drive() { return machine.drives.current; }

std::string dos_drive_description(int drive) {
    // The range test must precede the array access. Drives run from 0 to 25, and an empty root
    // marks one that is not mapped.
    if (drive < 0 || drive >= 26 || machine.drives.root[drive].empty()) return "";
    if (!drive_is_image(drive)) return "the host directory " + machine.drives.root[drive];
    // Without a volume there is nothing to describe, so the text carries the recorded problem
    // instead.
    if (!machine.drives.image[drive].volume)
        return "the disk image " + machine.drives.root[drive] + ", not ready: " + machine.drives.image[drive].problem;
    return "the disk image " + machine.drives.root[drive] + " (" + describe_image_drive(drive) + ")";
}

std::string dos_drive_map_source() { return machine.drives.source; }

// Unlike the lookups, this passes true when resolving, as dos_rename does for a target that need
// not exist yet. host_path is left alone on failure.
bool dos_host_path(const char* path, std::string& host_path) {
    ResolvedPath resolved;
    if (!resolve_dos_path(path, true, resolved)) return false;
    host_path = resolved.host;
    return true;
}

// A name that does not resolve gets a second try as a symbolic link, and then host is the path
// returned; the link's target is dropped. An empty string means neither worked.
std::string host_path_of(const char* dos_path) {
    std::string host, target;
    if (dos_host_path(dos_path, host) || dos_symbolic_link(dos_path, host, target)) return host;
    return std::string();
}

int dos_permissions(const char* path) {
    if (overlay_active()) return overlay_permissions(path);
    if (on_image(path)) return image_permissions(path);
    ResolvedPath resolved;
    struct stat info;
    if (!resolve_dos_path(path, false, resolved) || stat(resolved.host.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return -1;
    // Only the read and write bits are reported, so a file with mode 0755 gives 0644.
    return static_cast<int>(info.st_mode & 0666);
}

// Group and others get only what both sources allow, while the owner can always read and write.
// 0640 with 0604 gives 0600, and 0444 with 0666 gives 0644.
int permissions_no_wider(int source_a, int source_b) { return (source_a & source_b & 0066) | 0600; }

bool dos_name_not_a_file(const char* path) {
    if (overlay_lookup(path)) return false;
    if (on_image(path)) return image_name_not_a_file(path);
    ResolvedPath resolved;
    struct stat info;
    // The name must exist on the host. Since lstat does not follow links, a symbolic link counts
    // as not a file, as does a name whose lstat fails.
    return resolve_dos_path(path, true, resolved) && resolved.exists &&
           (lstat(resolved.host.c_str(), &info) != 0 || !S_ISREG(info.st_mode));
}

bool dos_name_clash(const char* path, std::string& first, std::string& second) {
    ResolvedPath resolved;
    return resolve_dos_path(path, true, resolved) && host_name_clash(resolved, first, second);
}
