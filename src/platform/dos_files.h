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
};

// Existence test that opens nothing: true for a file (not a directory).
bool dos_file_exists(const char* path);
// Directory search for one file by name: false for a directory or nothing.
bool dos_find_file(const char* path, DosDirEntry* entry);

DosFile* dos_open_read(const char* path);
DosFile* dos_create(const char* path);       // create or truncate
DosFile* dos_open_append(const char* path);  // created when missing
// Reads a line as fgets does: at most size - 1 bytes, up to and including
// "\n". False at the end of the file (or on a read error) with nothing read.
bool dos_read_line(DosFile* file, char* buffer, std::size_t size);
template <std::size_t N> bool dos_read_line(DosFile* file, char (&buffer)[N]) {
    return dos_read_line(file, buffer, N);
}
// Writes text ("\n" becomes CR LF). False when not all of it was written.
bool dos_write_text(DosFile* file, const char* text);
// Closes the file; false when buffered data could not be written. A file
// written by the program takes its last-write time from the MS-DOS clock.
bool dos_close(DosFile* file);
// Renames a file; fails when the new name exists.
bool dos_rename(const char* from, const char* to);
// Deletes a file (not a directory); false when there is none or it stays.
bool dos_delete(const char* path);

int dos_current_drive();  // 0 for A:

// The host path an MS-DOS path names (for a file that need not exist yet:
// its directory must). False when it names nothing on a mapped drive.
bool dos_host_path(const char* path, std::string& host_path);
