// Files of the boot switch. A create, write, flush or close that fails ends
// the switch with code 53 after the drive is put back: a start-up file cut
// short by a full disk must not be taken for a finished switch. A null
// output file is the checking pass of the switch, which reads everything a
// switch reads and writes nothing.
#pragma once

#include <cerrno>

#include "bootswitch/switch_journal.h"
#include "common/bounded_text.h"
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

// The new files are no more readable than any file whose text they hold:
// the permissions of source (when it has any) narrow those of the switch.
inline void fold_permissions(const char* source) {
    const int permissions = dos_permissions(source);
    if (permissions >= 0)
        switch_journal.source_permissions = permissions_no_wider(switch_journal.source_permissions, permissions);
}

// Creates the new text of a start-up file under its temporary name.
inline void create_or_fail(SwitchFile& out, SwitchedFile& target, int permissions) {
    errno = 0;
    out.file = dos_create_new(target.fresh, permissions);
    if (out.file == nullptr) switch_failed(53, target.fresh, "cannot create the new file");
    target.created = true;
}

inline void write_or_fail(DosFile* file, const char* text) {
    if (file == nullptr) return;
    errno = 0;
    if (!dos_write_text(file, text)) switch_failed(53, dos_file_name(file), "cannot write (is the disk full?)");
}

// A line as a batch label: ":" in front.
inline void write_label_or_fail(DosFile* file, const char* text) {
    write_or_fail(file, ":");
    write_or_fail(file, text);
}

// Flushes the file to the disk and closes it.
inline void close_or_fail(SwitchFile& out) {
    DosFile* file = out.file;
    errno = 0;
    if (!dos_flush(file)) switch_failed(53, dos_file_name(file), "cannot flush the new file to the disk");
    out.file = nullptr;
    char name[128];
    copy_text(name, dos_file_name(file));
    errno = 0;
    if (!dos_close(file)) switch_failed(53, name, "cannot close the new file");
}

// Closes a file that was only read: nothing of it can be lost, so the result
// of the close does not matter.
inline void close_read_file(SwitchFile& in) {
    static_cast<void>(dos_close(in.file));
    in.file = nullptr;
}
