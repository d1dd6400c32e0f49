// The drive layer's open files: buffered text handed to the host in order,
// the list of files open for writing (flushed before the program ends or a
// child starts), and the test-only fault counter. machine.faults lets tests
// fail the n-th operation (the crash tests' test build sets it from its
// switches; the product never does).
#include "platform/dos_file_handle.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "common/write_all.h"
#include "platform/machine.h"

namespace {

// Files open for writing, whose buffers may hold text the host has not got.
std::vector<DosFile*> files_written;

// The end of the program closes every file, and a child process starts
// with empty buffers: before either, what is buffered goes to the host.
void hand_over_at_exit_and_fork() {
    static const bool registered =
        std::atexit(hand_over_all) == 0 && pthread_atfork(hand_over_all, nullptr, nullptr) == 0;
    static_cast<void>(registered);
}

}  // namespace

// machine.faults, which only tests and the test build set, may fail the
// n-th operation.
bool injected_fault(const char* operation, const char* path) {
    FileFaults& faults = machine.faults;
    ++faults.operations;
    if (faults.observe) faults.observe(operation, path);
    return faults.fail_at != 0 && faults.operations == faults.fail_at;
}

bool write_protected(int drive) { return machine.drives.read_only[drive]; }

bool ambiguous(const ResolvedPath& resolved) {
    std::string first, second;
    return host_name_clash(resolved, first, second);
}

bool hand_over(DosFile* file) {
    if (file->output_length > 0 && !write_all(file->fd, file->output, file->output_length)) {
        file->output_failed = true;
        file->output_error = errno;
    }
    file->output_length = 0;
    return !file->output_failed;
}

bool refused(const DosFile* file) {
    errno = file->output_error;
    return false;
}

void hand_over_all() {
    for (DosFile* file : files_written) hand_over(file);
}

void hand_over_others(const DosFile* file) {
    for (DosFile* other : files_written)
        if (other != file && other->device == file->device && other->inode == file->inode) hand_over(other);
}

void forget_written(DosFile* file) { std::erase(files_written, file); }

DosFile* open_descriptor(int fd, int drive, bool writing, const char* path) {
    if (fd < 0) return nullptr;
    struct stat info;
    int status = fcntl(fd, F_GETFL);
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || status < 0 ||
        fcntl(fd, F_SETFL, status & ~O_NONBLOCK) != 0) {
        close(fd);
        return nullptr;
    }
    DosFile* file = new DosFile;
    file->fd = fd;
    file->drive = drive;
    file->writing = writing;
    file->unread = info.st_size;
    file->path = path;
    file->device = info.st_dev;
    file->inode = info.st_ino;
    if (writing) {
        hand_over_at_exit_and_fork();
        files_written.push_back(file);
    }
    return file;
}

bool rename_without_replacing(const std::string& from, const std::string& to) {
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    if (errno != EINVAL && errno != ENOSYS) return false;
    struct stat info;
    if (lstat(to.c_str(), &info) == 0) {
        errno = EEXIST;
        return false;
    }
    return std::rename(from.c_str(), to.c_str()) == 0;
}
