// The file services on image drives, behind the same calls as on host
// directories (dos_files.h). An open file is a memory file: opening for
// reading fills it from the volume; a file opened for writing goes into the
// volume whole at its flush and its close, through the FAT code's crash-safe
// write. Only the drive layer includes this header.
#pragma once

#include <string>

#include "platform/dos_files.h"
#include "platform/drive_overlay.h"

// Each call takes MS-DOS paths on an image drive (the caller has checked);
// they fail as the directory versions do, with errno set.
DosFile* image_open_read(const char* path);
// flags as open(2) takes them: O_TRUNC empties, O_APPEND keeps the bytes,
// O_EXCL refuses a name that exists.
DosFile* image_open_write(const char* path, int flags);
// Puts what was written through the file into the volume (when something
// new was written, or the file is not there yet); with flush, the image
// then reaches the disk.
bool image_store(DosFile* file, bool flush);
// A write through the file: the volume no longer holds what it holds.
void image_file_changed(DosFile* file);
// Before the file's close: it is no longer found by name.
void image_file_closing(DosFile* file);

bool image_file_exists(const char* path);
bool image_find_file(const char* path, DosDirEntry* entry);
bool image_rename(const char* from, const char* to, bool replace);
// Replaces to by the file from, the live name never missing on the way: a
// copy written under to (its entry changes in one write), then from deleted.
bool image_replace(const char* from, const char* to);
bool image_delete(const char* path);
// An image holds no host permissions: a file in it is as readable as the
// image file itself, so its bits are those of the image (-1 for no file).
int image_permissions(const char* path);
bool image_flush(const char* path);
// No hard links in a FAT volume: a copy under to, written whole (stamp
// kept) before its name appears; scratch must be free as on a directory.
bool image_keep_under(const char* from, const char* to, const char* scratch);
bool image_name_not_a_file(const char* path);
// The whole file as stored (no text mode), ignoring the overlay.
bool image_read_bytes(const char* path, std::string& bytes);
// Puts bytes under the name as a whole file (no text mode), stamped with
// the MS-DOS clock, and flushes the image.
bool image_write_bytes(const char* path, const std::string& bytes);
// What the overlay sees under the name: false for no file.
bool image_overlay_file(const char* path, OverlayFile& file);
bool image_name_exists(const char* path);
