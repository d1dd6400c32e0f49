// The in-memory overlay over the mapped drives. Each name it holds maps to
// its bytes and stamp, or to the mark that it is gone; descriptors of memory
// files opened for writing are remembered until their close brings the
// bytes back into the map.
#include "platform/drive_overlay.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "common/shift_jis.h"
#include "common/write_all.h"
#include "platform/dos_image_files.h"
#include "platform/dos_paths.h"
#include "platform/drive_images.h"
#include "platform/machine.h"

namespace {

// Answers file operations from memory, so that writes never reach the host or an image. Each call
// turns its path into a key with name_of; the files map is asked first, and the drive is read only
// for a key it lacks. A writer gets a memory file, and its descriptor stays in the writing map
// until overlay_closing copies the bytes back, so that call must come before the descriptor is
// closed. A removed name keeps an entry with exists false, which hides the file still on the
// drive.
struct Overlay {
    bool active = false;
    std::map<std::string, OverlayFile> files;
    std::map<int, std::string> writing;  // descriptor -> name
};

Overlay overlay;

struct Name {
    std::string key;  // host path, last name upper-cased; on an image "X:\\PATH" upper-cased
    ResolvedPath resolved;
    std::string image_path;  // the MS-DOS path, on an image drive
};

bool name_of(const char* path, Name& name) {
    ImageName inside;
    if (image_name_of(path, inside)) {
        // An empty inside name is the image's root, which is no file and gets no key.
        if (inside.inside.empty()) return false;
        name.key = std::string(1, static_cast<char>('A' + inside.drive)) + ":\\" + inside.inside;
        upper_case_text(name.key.data());
        name.resolved = ResolvedPath{inside.drive, {}, image_name_exists(path)};
        name.image_path = name.key;
        return true;
    }
    if (!resolve_dos_path(path, true, name.resolved)) return false;
    name.key = name.resolved.host;
    const std::size_t slash = name.key.rfind('/');
    upper_case_text(name.key.data() + (slash == std::string::npos ? 0 : slash + 1));  // second bytes kept
    return true;
}

bool read_host_file(const std::string& host, OverlayFile& file) {
    struct stat info;
    // lstat does not follow a symbolic link, so links are refused here along with directories and
    // devices.
    if (lstat(host.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
    int fd = open(host.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return false;
    // The mask drops the execute bits: a host mode of 0755 is held as 0644.
    file = OverlayFile{true, {}, info.st_mtime, static_cast<int>(info.st_mode & 0666)};
    char buffer[4096];
    ssize_t got;
    while ((got = read(fd, buffer, sizeof buffer)) != 0) {
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            close(fd);
            return false;
        }
        file.bytes.append(buffer, static_cast<std::size_t>(got));
    }
    close(fd);
    return true;
}

// The file under a name as the drive layer would see it now.
bool current_file(const Name& name, OverlayFile& file) {
    auto held = overlay.files.find(name.key);
    // A held entry decides even when it is the deleted mark; falling through to the drive would
    // bring a deleted file back.
    if (held != overlay.files.end()) {
        file = held->second;
        return file.exists;
    }
    if (!name.image_path.empty()) return name.resolved.exists && image_overlay_file(name.image_path.c_str(), file);
    return name.resolved.exists && read_host_file(name.resolved.host, file);
}

// Unlike current_file this reads no bytes and does not ask for a regular file, so a directory that
// resolves as existing also blocks a new name.
bool name_taken(const Name& name) {
    auto held = overlay.files.find(name.key);
    if (held != overlay.files.end()) return held->second.exists;
    return name.resolved.exists;
}

// A memory file holding the bytes, positioned at its start or its end.
int memory_file(const std::string& bytes, bool at_end) {
    int fd = memfd_create("vemro-overlay", MFD_CLOEXEC);
    if (fd < 0) return -1;
    if (!write_all(fd, bytes.data(), bytes.size())) {
        close(fd);
        return -1;
    }
    // Writing has left the position at the end, so only a reader needs the move to the start.
    if (!at_end && lseek(fd, 0, SEEK_SET) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// The drive number is used as an index, so name_of must have succeeded for this name first.
bool writable(const Name& name) { return !machine.drives.read_only[name.resolved.drive]; }

int open_for_writing(const char* path, int flags) {
    Name name;
    if (!name_of(path, name) || !writable(name)) return -1;
    OverlayFile file;
    const bool exists = current_file(name, file);
    if (exists && (flags & O_EXCL)) return -1;
    if (!exists) file = OverlayFile{true, {}, time(nullptr), 0644};
    if (flags & O_TRUNC) file.bytes.clear();
    // Made before the maps are touched, so a failure leaves the overlay as it was. The end
    // position serves appending, and after O_TRUNC start and end are the same.
    int fd = memory_file(file.bytes, true);
    if (fd < 0) return -1;
    // The name exists from the moment of opening. Until the close, a lookup gives the bytes from
    // before the writing, or none after O_TRUNC.
    overlay.files[name.key] = file;
    overlay.writing[fd] = name.key;
    return fd;
}

// Gives the source's bytes a second name; with move the source goes. The
// new name must be free unless replace.
bool add_name(const char* from, const char* to, bool move, bool replace = false) {
    Name source, target;
    if (!name_of(from, source) || !name_of(to, target)) return false;
    // Both names must be on one drive, so checking the source for read-only covers the target too.
    if (source.resolved.drive != target.resolved.drive || !writable(source)) return false;
    OverlayFile file;
    if (!current_file(source, file) || (!replace && name_taken(target))) return false;
    overlay.files[target.key] = file;
    // The default OverlayFile has exists false: it is the deleted mark, and it hides the source on
    // the drive.
    if (move) overlay.files[source.key] = OverlayFile{};
    return true;
}

}  // namespace

void overlay_start() {
    // A second start thus begins with an empty overlay and leaves no descriptor of the earlier one
    // open.
    overlay_stop();
    overlay.active = true;
}

void overlay_stop() {
    for (const auto& [fd, key] : overlay.writing) close(fd);
    overlay = Overlay{};
}

bool overlay_active() { return overlay.active; }

std::optional<OverlayFile> overlay_lookup(const char* path) {
    if (!overlay.active) return std::nullopt;
    Name name;
    if (!name_of(path, name)) return std::nullopt;
    auto held = overlay.files.find(name.key);
    if (held == overlay.files.end()) return std::nullopt;
    return held->second;
}

// The descriptor reads a copy taken now, so later changes to the entry do not show in it. A
// deleted name and a name not held both give -1; overlay_lookup tells them apart.
int overlay_open_read(const char* path) {
    const std::optional<OverlayFile> held = overlay_lookup(path);
    if (!held || !held->exists) return -1;
    return memory_file(held->bytes, false);
}

int overlay_open_write(const char* path, int flags) { return open_for_writing(path, flags); }

bool overlay_rename(const char* from, const char* to) { return add_name(from, to, true); }

bool overlay_replace(const char* from, const char* to) {
    Name source, target;
    if (!name_of(from, source) || !name_of(to, target)) return false;
    OverlayFile file;
    // Without this test add_name would store the file and then put the deleted mark over the same
    // key.
    if (source.key == target.key) return current_file(source, file);  // one file under its own name
    return add_name(from, to, true, true);
}

bool overlay_same_contents(const char* a, const char* b) {
    Name first, second;
    OverlayFile x, y;
    return name_of(a, first) && name_of(b, second) && current_file(first, x) && current_file(second, y) &&
           x.bytes == y.bytes;
}

int overlay_permissions(const char* path) {
    Name name;
    OverlayFile file;
    return name_of(path, name) && current_file(name, file) ? file.permissions : -1;
}

bool overlay_link(const char* from, const char* to) { return add_name(from, to, false); }

bool overlay_delete(const char* path) {
    Name name;
    if (!name_of(path, name) || !writable(name)) return false;
    OverlayFile file;
    if (!current_file(name, file)) return false;
    // The entry is replaced and not erased, because without an entry the drive's own file would be
    // seen again.
    overlay.files[name.key] = OverlayFile{};
    return true;
}

void overlay_closing(int fd) {
    auto open = overlay.writing.find(fd);
    if (open == overlay.writing.end()) return;
    OverlayFile& file = overlay.files[open->second];
    // The system may give the same number to another file after the close, so it must not stay
    // remembered. The reference above points into the other map and stays valid.
    overlay.writing.erase(open);
    struct stat info;
    if (fstat(fd, &info) != 0) return;
    file.exists = true;
    file.modified = info.st_mtime;
    file.bytes.assign(static_cast<std::size_t>(info.st_size), '\0');
    std::size_t done = 0;
    while (done < file.bytes.size()) {
        // pread takes its own offset, so the whole file is read wherever the writer left the
        // position.
        ssize_t got = pread(fd, file.bytes.data() + done, file.bytes.size() - done, static_cast<off_t>(done));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        done += static_cast<std::size_t>(got);
    }
    file.bytes.resize(done);
}
