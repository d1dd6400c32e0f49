// Files of the boot switch. A create, write or close that fails ends the
// program with code 53: a start-up file cut short by a full disk must not be
// taken for a finished switch.
#pragma once

#include "bootswitch/fatal_error.h"
#include "platform/dos_files.h"

// An open file of the switch. Should the program end while it is open, it is
// closed on the way out, as the end of the program closes every file; the
// ordinary close below is checked.
struct SwitchFile {
    DosFile* file = nullptr;
    SwitchFile() = default;
    SwitchFile(const SwitchFile&) = delete;
    SwitchFile& operator=(const SwitchFile&) = delete;
    ~SwitchFile() {
        if (file != nullptr) static_cast<void>(dos_close(file));
    }
};

inline void create_or_fail(SwitchFile& out, const char* path) {
    out.file = dos_create(path);
    if (out.file == nullptr) fatal_error(53);
}

inline void write_or_fail(DosFile* file, const char* text) {
    if (!dos_write_text(file, text)) fatal_error(53);
}

// A line as a batch label: ":" in front.
inline void write_label_or_fail(DosFile* file, const char* text) {
    write_or_fail(file, ":");
    write_or_fail(file, text);
}

inline void close_or_fail(SwitchFile& out) {
    DosFile* file = out.file;
    out.file = nullptr;
    if (!dos_close(file)) fatal_error(53);
}

// Closes a file that was only read: nothing of it can be lost, so the result
// of the close does not matter.
inline void close_read_file(SwitchFile& in) {
    static_cast<void>(dos_close(in.file));
    in.file = nullptr;
}
