// Host additions to the file services for a switch that a crash cannot
// spoil: a directory flushed to the disk, a file kept under a second name (a
// hard link, or a flushed byte copy renamed into place where the file system
// has no links), a rename that replaces in one step, and a byte comparison.
// On an image drive the volume does each (dos_image_files.h).
#include "platform/dos_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "common/write_all.h"
#include "platform/dos_file_handle.h"
#include "platform/dos_image_files.h"
#include "platform/dos_paths.h"
#include "platform/drive_images.h"
#include "platform/drive_overlay.h"
#include "platform/machine.h"

namespace {

// Cuts at the last slash: "/d/sub/a.txt" gives "/d/sub", and a name without a slash gives ".".
std::string directory_of(const std::string& host) {
    const std::size_t slash = host.rfind('/');
    return slash == std::string::npos ? std::string(".") : host.substr(0, slash);
}

// The caller's flags choose what may be opened: with O_DIRECTORY the open fails on anything but a
// directory.
bool fsync_path(const std::string& host, int flags) {
    const int fd = open(host.c_str(), flags | O_CLOEXEC);
    if (fd < 0) return false;
    const bool flushed = fsync(fd) == 0;
    // close stands first so that it runs even when fsync failed; the other way round the
    // descriptor would stay open.
    return close(fd) == 0 && flushed;
}

// A byte copy of from under scratch (its permissions and stamp kept), flushed
// and then renamed to to; scratch is gone afterwards either way.
bool copy_under(const std::string& from, const std::string& to, const std::string& scratch) {
    struct stat info;
    const int in = open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return false;
    // O_EXCL makes a scratch name already in use a failure, and the return below then leaves that
    // file alone. The mask drops execute and set-id bits, so mode 0755 asks for 0644, which the
    // umask may narrow further.
    const int out = fstat(in, &info) == 0
                        ? open(scratch.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, info.st_mode & 0666)
                        : -1;
    bool copied = out >= 0;
    char buffer[8192];
    while (copied) {
        ssize_t got = read(in, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {
            // Zero is the end of the file and a success; a negative count is a read error.
            copied = got == 0;
            break;
        }
        copied = write_all(out, buffer, static_cast<std::size_t>(got));
    }
    close(in);
    if (out < 0) return false;
    // The stamps are set after the last write, which would change them again, and before the
    // fsync, so that they are flushed too.
    const struct timespec times[2] = {info.st_atim, info.st_mtim};
    copied = copied && futimens(out, times) == 0 && fsync(out) == 0;
    copied = close(out) == 0 && copied;
    // Renaming only after the flush means that the new name does not appear for a half-written
    // copy.
    if (copied && rename_without_replacing(scratch, to)) return true;
    unlink(scratch.c_str());
    return false;
}

// Compares block by block. A file that cannot be opened or read makes the answer false.
bool same_bytes(const std::string& a, const std::string& b) {
    const int x = open(a.c_str(), O_RDONLY | O_CLOEXEC);
    const int y = open(b.c_str(), O_RDONLY | O_CLOEXEC);
    bool same = x >= 0 && y >= 0;
    char left[4096], right[4096];
    while (same) {
        const ssize_t got = read(x, left, sizeof left);
        if (got < 0 || static_cast<std::size_t>(got) > sizeof right) {
            same = false;
            break;
        }
        ssize_t other = 0;
        // A read may return fewer bytes than asked, so the second file is read until it matches
        // the first block's length; a block of 4096 may arrive as 1000 and 3096.
        while (other < got) {
            const ssize_t more = read(y, right + other, static_cast<std::size_t>(got - other));
            if (more <= 0) break;
            other += more;
        }
        same = other == got && std::memcmp(left, right, static_cast<std::size_t>(got)) == 0;
        if (got == 0) break;
    }
    if (same) same = read(y, right, 1) == 0;  // the second file has no more bytes
    if (x >= 0) close(x);
    if (y >= 0) close(y);
    return same;
}

// A path with no valid drive letter gives drive -1, which counts as no image, so it takes the host
// route.
bool on_image(const char* path) { return drive_is_image(dos_path_drive(path)); }

bool read_host_bytes(const std::string& host, std::string& bytes) {
    // Without O_NONBLOCK, opening a FIFO would wait for a writer; the regular-file test then turns
    // it away.
    const int fd = open(host.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return false;
    struct stat info;
    bool read_all = fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    char buffer[8192];
    // From here on a failure can leave bytes empty or partly filled, so they count only when the
    // result is true.
    bytes.clear();
    while (read_all) {
        const ssize_t got = read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {
            read_all = got == 0;
            break;
        }
        bytes.append(buffer, static_cast<std::size_t>(got));
    }
    close(fd);
    return read_all;
}

}  // namespace

bool dos_read_drive_bytes(const char* path, std::string& bytes) {
    hand_over_all();
    if (on_image(path)) return image_read_bytes(path, bytes);
    ResolvedPath resolved;
    return resolve_dos_path(path, false, resolved) && read_host_bytes(resolved.host, bytes);
}

bool dos_read_bytes(const char* path, std::string& bytes) {
    // An overlay entry settles the answer without a look at the drive, even when it says that the
    // file does not exist.
    if (const auto held = overlay_lookup(path)) {
        bytes = held->bytes;
        return held->exists;
    }
    return dos_read_drive_bytes(path, bytes);
}

bool dos_flush_directory(const char* path) {
    if (injected_fault("flush", path)) return false;
    if (on_image(path)) return image_flush(path);
    ResolvedPath resolved;
    // The path names an entry in the directory to be flushed, and that entry itself need not
    // exist.
    if (!resolve_dos_path(path, true, resolved)) return false;
    return fsync_path(directory_of(resolved.host), O_RDONLY | O_DIRECTORY);
}

bool dos_keep_under(const char* from, const char* to, const char* scratch) {
    if (injected_fault("link", from)) return false;
    hand_over_all();  // a copy takes everything written
    if (overlay_active()) return overlay_link(from, to);
    if (on_image(from) || on_image(to)) return image_keep_under(from, to, scratch);
    ResolvedPath source, target, spare;
    if (!resolve_dos_path(from, false, source) || !resolve_dos_path(to, true, target) ||
        !resolve_dos_path(scratch, true, spare))
        return false;
    // Both names must be on one writable drive, and neither target nor scratch may exist, since
    // nothing is replaced here.
    if (source.drive != target.drive || write_protected(source.drive) || target.exists || spare.exists ||
        ambiguous(source))
        return false;
    struct stat info;
    if (lstat(source.host.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
    if (!machine.drives.no_links[source.drive]) {
        if (link(source.host.c_str(), target.host.c_str()) == 0) return true;
        // These errors mean that a link cannot be made here, so the copy is tried; others, such as
        // EEXIST, end the attempt.
        if (errno != EPERM && errno != EOPNOTSUPP && errno != EMLINK) return false;
    }
    return copy_under(source.host, target.host, spare.host);
}

bool dos_replace(const char* from, const char* to) {
    if (injected_fault("rename", from)) return false;
    if (overlay_active()) return overlay_replace(from, to);
    if (on_image(from) || on_image(to)) return image_replace(from, to);
    ResolvedPath source, target;
    if (!resolve_dos_path(from, false, source) || !resolve_dos_path(to, true, target)) return false;
    if (source.drive != target.drive || write_protected(source.drive) || ambiguous(source) || ambiguous(target))
        return false;
    struct stat info;
    if (lstat(source.host.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
    // A target that exists must be a regular file too; lstat does not follow a symbolic link, so
    // one is refused.
    if (target.exists && (lstat(target.host.c_str(), &info) != 0 || !S_ISREG(info.st_mode))) return false;
    // rename swaps the target in one step, so its name refers to either the old file or the new
    // one.
    return std::rename(source.host.c_str(), target.host.c_str()) == 0;
}

bool dos_same_contents(const char* a, const char* b) {
    hand_over_all();
    if (overlay_active()) return overlay_same_contents(a, b);
    // One image path is enough to come here: each side is read whole into memory by its own route,
    // so an image file can be compared with a host file.
    if (on_image(a) || on_image(b)) {
        std::string x, y;
        return dos_read_drive_bytes(a, x) && dos_read_drive_bytes(b, y) && x == y;
    }
    ResolvedPath first, second;
    struct stat x, y;
    if (!resolve_dos_path(a, false, first) || !resolve_dos_path(b, false, second) ||
        stat(first.host.c_str(), &x) != 0 || stat(second.host.c_str(), &y) != 0 || !S_ISREG(x.st_mode) ||
        !S_ISREG(y.st_mode))
        return false;
    // Two names of one inode, as a hard link gives, are equal without reading.
    if (x.st_dev == y.st_dev && x.st_ino == y.st_ino) return true;
    return x.st_size == y.st_size && same_bytes(first.host, second.host);
}
