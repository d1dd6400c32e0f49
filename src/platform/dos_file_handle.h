// The drive layer's open file and what its parts share: the buffer of text
// not yet handed to the host, the list of files open for writing, the
// test-only fault counter, and the checks every writing operation makes.
// Only the drive layer's own files include this header.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>

#include "platform/dos_paths.h"

struct DosFile {
    int fd = -1;
    int drive = 0;
    bool writing = false;
    bool ended = false;  // end of file, Ctrl-Z or a read error
    // The buffer holds no Ctrl-Z: fill ends the buffered bytes before one.
    // Bytes still to be read of what the file held when it was opened: as on
    // MS-DOS, a handle reads no further, so a file that grows while it is
    // read (written through another handle) still comes to its end.
    off_t unread = 0;
    unsigned char buffer[4096];
    std::size_t position = 0;
    std::size_t length = 0;
    std::string path;  // as the program named it, for the fault observer
    // Written text not yet handed to the host file; once the host refused
    // some, the file's writes, flush and close all fail.
    char output[8192];
    std::size_t output_length = 0;
    bool output_failed = false;
    int output_error = 0;  // errno of the refusal
    dev_t device = 0;      // the host file, to find other handles of it
    ino_t inode = 0;
    // A file of an image drive: a memory file whose bytes go into the volume
    // at a flush and at the close (dos_image_files.h).
    bool on_image = false;
    bool stored = true;      // the volume holds what was written so far
    bool new_only = false;   // created with O_EXCL: the name must still be free
    bool discarded = false;  // deleted while open: never stored
    std::string inside;      // the name inside the volume
};

// Counts one file operation; true when this is the one that is to fail.
bool injected_fault(const char* operation, const char* path);

bool write_protected(int drive);
// A name with two host spellings: nothing that writes may pick one of them.
bool ambiguous(const ResolvedPath& resolved);

// Hands the file's buffered text to the host; false once the host refused
// any of the file's text.
bool hand_over(DosFile* file);
// Fails an operation for the file's refused text, with the host's reason.
bool refused(const DosFile* file);
// Before anything reads or opens files: every buffer goes to the host. A
// refusal is kept by its file, whose next write, flush or close reports it.
void hand_over_all();
// Another handle of the same host file hands its text over first, so the
// host gets both in the order they were written.
void hand_over_others(const DosFile* file);
// Stops tracking a file that is being closed.
void forget_written(DosFile* file);

// Renames from to to where to does not exist, never replacing a file. Where
// the file system refuses the no-replace rename (EINVAL, ENOSYS: FAT through
// FUSE, for one), the name is checked and then renamed; the switch holds
// the drive's lock meanwhile, so no other VEMRO can make the name between.
bool rename_without_replacing(const std::string& from, const std::string& to);

// Opens a regular host file; anything else (a directory, a device, a pipe)
// is refused without blocking on it. Takes the descriptor either way.
DosFile* open_descriptor(int fd, int drive, bool writing, const char* path);
