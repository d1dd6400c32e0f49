// MS-DOS file services over host directories. Paths keep their MS-DOS form
// ("A:\VEMRO.DAT", "VEMRO.DAT", "\DEV\A.SYS", "B:FILE"): drive letter,
// backslashes (or slashes), names matched without regard to case, new files
// created with the name as written. A path never resolves outside the mapped
// directories; an unmapped drive behaves like a drive with no disk. Files are
// in text mode: CR LF on disk reads as "\n", Ctrl-Z ends a file, "\n" is
// written as CR LF. Every operation reports failure in its result.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct DosFile;  // an open file

struct DosDirEntry {
    std::uint16_t date = 0;  // packed last-write date
    std::uint16_t time = 0;  // packed last-write time
    std::uint32_t size = 0;
    // The host's own last-write time, nanoseconds since the epoch: exact,
    // and in any year (the packed forms hold 1980 to 2107 in 2 seconds).
    std::int64_t host_time_ns = 0;
};

// Existence test that opens nothing: true for a file (not a directory).
bool dos_file_exists(const char* path);
// Directory search for one file by name: false for a directory or nothing.
bool dos_find_file(const char* path, DosDirEntry* entry);

DosFile* dos_open_read(const char* path);
// Create or truncate; append creates a missing file. With a mode source (an
// MS-DOS path of the file the text comes from), the file is left no more
// readable on the host than that file, and never more than the umask allows.
DosFile* dos_create(const char* path, const char* mode_source = nullptr);
DosFile* dos_open_append(const char* path, const char* mode_source = nullptr);
// Reads a line as fgets does: at most size - 1 bytes, up to and including
// "\n". False at the end of the file (or on a read error) with nothing read.
bool dos_read_line(DosFile* file, char* buffer, std::size_t size);
template <std::size_t N> bool dos_read_line(DosFile* file, char (&buffer)[N]) { return dos_read_line(file, buffer, N); }
// Writes text ("\n" becomes CR LF), through a buffer of the file. False when
// not all of it was taken, or the host refused text of the file handed over.
bool dos_write_text(DosFile* file, const char* text);
// Closes the file; false when buffered data could not be written. A file
// written by the program takes its last-write time from the MS-DOS clock.
bool dos_close(DosFile* file);
// Renames a file; fails when the new name exists.
bool dos_rename(const char* from, const char* to);
// Deletes a file (not a directory); false when there is none or it stays.
bool dos_delete(const char* path);

int dos_current_drive();  // 0 for A:
// What a drive is, for the host user: "the host directory /u/b", "the disk
// image /u/dos.hdi (HDI, PC-98 partition 1 of 2, FAT16, 512-byte sectors)"
// or "the disk image /u/x.img, not ready: ..."; empty when not mapped.
std::string dos_drive_description(int drive);
// Where the drive map came from: "VEMRO_DRIVES", the drive-map file's path,
// or the current directory.
std::string dos_drive_map_source();

// Host additions for a switch that a crash cannot spoil. A name that has two
// host spellings in its directory is refused by every operation that writes
// (create, rename, delete, and those below), so that neither spelling is
// replaced or truncated for the other.

// Host permission bits (0666 part) of a file; -1 when the path names none.
int dos_permissions(const char* path);
// The permissions a new file gets from sources of these permissions: read
// and write for others and the group only where every source has them.
int permissions_no_wider(int source_a, int source_b);
// Creates a file that must not exist yet, with at most these permissions.
DosFile* dos_create_new(const char* path, int permissions);
// Gives the file at path the exact host last-write time of source (as
// dos_find_file found it). False, leaving the file's own time, where source's
// time is within two seconds of the MS-DOS clock (the host's): a file system
// with coarse times could give a later save of source that same time.
bool dos_take_exact_time(const char* path, const DosDirEntry& source);
// Flushes a written file to the disk (its buffer, then fsync).
bool dos_flush(DosFile* file);
// The file's length on the host with everything written so far; -1 when the
// host cannot tell.
long long dos_file_length(DosFile* file);
// Cuts a written file back to length: what is buffered goes unwritten, and
// the host file loses every byte after length. False when the host refuses.
bool dos_cut_back(DosFile* file, long long length);
// Flushes the directory that holds path, so its names reach the disk.
bool dos_flush_directory(const char* path);
// Puts the file from also under the name to (which must be new): a hard link
// where the file system has them; elsewhere a byte copy (modes and stamp
// kept) written under scratch, flushed, then renamed to to.
bool dos_keep_under(const char* from, const char* to, const char* scratch);
// Renames from to to, replacing a file that stands under to, in one step.
bool dos_replace(const char* from, const char* to);
// True when both paths name files with the same bytes (or the same file).
bool dos_same_contents(const char* a, const char* b);
// True when something other than a file (a directory, a device) has the name.
bool dos_name_not_a_file(const char* path);
// Two host files that are spellings of the last name of path (see above).
bool dos_name_clash(const char* path, std::string& first, std::string& second);
// The MS-DOS path an open file was opened by.
const char* dos_file_name(const DosFile* file);

// The whole file as stored, without text mode: as the overlay sees it, or
// as the drive holds it (the overlay aside). False when it names no file.
bool dos_read_bytes(const char* path, std::string& bytes);
bool dos_read_drive_bytes(const char* path, std::string& bytes);

// The host path an MS-DOS path names (for a file that need not exist yet:
// its directory must). False when it names nothing on a mapped drive, and
// for every path on an image drive, which has no host files.
bool dos_host_path(const char* path, std::string& host_path);
// The same for messages (a symbolic link named by its own host path): ""
// when the path names nothing on a mapped drive.
std::string host_path_of(const char* dos_path);
