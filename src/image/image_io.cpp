// The one place where the image file is read, written and flushed. Reads and
// writes loop over short transfers and interruptions; a write past the end of
// the file is refused before it reaches the host, so an image never grows and
// nothing beside its bytes is changed.
#include "image/image_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "image/fat_volume.h"

namespace {

// One observer for the whole process, whichever image is written; reads do not consult it.
FatIoObserver io_observer;

// Takes its reason from errno, so it must run before any other call that could change errno. EIO
// stands in when errno is 0, since a pwrite that returns 0 sets none.
bool host_failed(const char* what, std::string& why, int& error_number) {
    error_number = errno != 0 ? errno : EIO;
    why = std::string(what) + " failed: " + std::strerror(error_number);
    return false;
}

}  // namespace

void fat_set_io_observer(FatIoObserver observer) { io_observer = observer; }

bool open_image_file(const std::string& path, bool writable, ImageFile& file, std::string& why, int& error_number) {
    const int fd = open(path.c_str(), (writable ? O_RDWR : O_RDONLY) | O_CLOEXEC);
    if (fd < 0) return host_failed("opening the image", why, error_number);
    struct stat status {};
    if (fstat(fd, &status) != 0) {
        // Must precede close, which may overwrite the errno of fstat.
        host_failed("reading the image's size", why, error_number);
        close(fd);
        return false;
    }
    // The bounds checks rest on st_size, which gives the length of the contents for a regular file
    // but not for a device or a pipe.
    if (!S_ISREG(status.st_mode)) {
        close(fd);
        error_number = EINVAL;
        why = "not a regular file";
        return false;
    }
    // file is filled in only on success; after a failure fd keeps its earlier value, -1 in a new
    // ImageFile.
    file.fd = fd;
    file.size = static_cast<std::uint64_t>(status.st_size);
    file.writable = writable;
    return true;
}

void close_image_file(ImageFile& file) {
    if (file.fd >= 0) close(file.fd);  // nothing left to report: writes were flushed or already failed
    // Makes a second close do nothing instead of closing a descriptor number that may have been
    // reused.
    file.fd = -1;
}

bool image_read(const ImageFile& file, std::uint64_t offset, void* buffer, std::size_t size, std::string& why,
                int& error_number) {
    // Compared by subtraction so that a large offset plus size cannot wrap round and pass.
    if (offset > file.size || size > file.size - offset) {
        error_number = EIO;
        why = "reading past the end of the image file";
        return false;
    }
    auto* bytes = static_cast<char*>(buffer);
    while (size > 0) {
        const ssize_t got = pread(file.fd, bytes, size, static_cast<off_t>(offset));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return host_failed("reading the image", why, error_number);
        // End of file inside the checked range means the file shrank after its size was taken.
        // Without this test the loop would never end.
        if (got == 0) {
            error_number = EIO;
            why = "the image file ends early";
            return false;
        }
        bytes += got;
        offset += static_cast<std::uint64_t>(got);
        size -= static_cast<std::size_t>(got);
    }
    return true;
}

// A failure part way leaves the bytes already transferred in the file; volume_write marks the
// volume stale for that reason.
bool image_write(const ImageFile& file, std::uint64_t offset, const void* data, std::size_t size, std::string& why,
                 int& error_number) {
    if (!file.writable) {
        error_number = EROFS;
        why = "the image is open read-only";
        return false;
    }
    if (offset > file.size || size > file.size - offset) {
        error_number = EIO;
        why = "a write past the end of the image file was refused";
        return false;
    }
    // Asked once for the whole range and before the first byte, so a refusal leaves the file
    // unchanged even where the host would split the write.
    if (io_observer.before && !io_observer.before("write", offset, size)) {
        // host_failed reads errno, so a refusal has to set it as a failing host call would.
        errno = EIO;
        return host_failed("writing the image", why, error_number);
    }
    const auto* bytes = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t put = pwrite(file.fd, bytes, size, static_cast<off_t>(offset));
        if (put < 0 && errno == EINTR) continue;
        // A result of 0 counts as failure too, or the loop could repeat without progress.
        if (put <= 0) return host_failed("writing the image", why, error_number);
        // After a short transfer the rest follows: if 1000 of 4096 bytes went out, the next pwrite
        // sends 3096 at offset + 1000.
        bytes += put;
        offset += static_cast<std::uint64_t>(put);
        size -= static_cast<std::size_t>(put);
    }
    return true;
}

bool image_flush(const ImageFile& file, std::string& why, int& error_number) {
    // A read-only image has no writes of its own to flush, so this succeeds without telling the
    // observer.
    if (!file.writable) return true;
    if (io_observer.before && !io_observer.before("flush", 0, 0)) {
        errno = EIO;
        return host_failed("flushing the image", why, error_number);
    }
    while (fsync(file.fd) != 0) {
        if (errno != EINTR) return host_failed("flushing the image", why, error_number);
    }
    return true;
}
