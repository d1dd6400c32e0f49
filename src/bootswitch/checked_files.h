// File writes of the boot switch. A create, write or close that fails ends
// the program with code 53: a start-up file cut short by a full disk must not
// be taken for a finished switch.
#pragma once

#include "bootswitch/fatal_error.h"
#include "platform/dos_files.h"

inline DosFile* create_or_fail(const char* path) {
    DosFile* file = dos_create(path);
    if (file == nullptr) fatal_error(53);
    return file;
}

inline void write_or_fail(DosFile* file, const char* text) {
    if (!dos_write_text(file, text)) fatal_error(53);
}

// A line as a batch label: ":" in front.
inline void write_label_or_fail(DosFile* file, const char* text) {
    write_or_fail(file, ":");
    write_or_fail(file, text);
}

inline void close_or_fail(DosFile* file) {
    if (!dos_close(file)) fatal_error(53);
}

// Closes a file that was only read: nothing of it can be lost, so the result
// of the close does not matter.
inline void close_read_file(DosFile* file) { static_cast<void>(dos_close(file)); }
