// A copy-on-write overlay over the mapped drives, held in memory. While it is
// active, every file operation of the drive layer that writes (create,
// append, rename, delete, link) changes only the overlay, and every read
// (open, existence test, directory search) sees the overlay first and the
// host only for names the overlay does not hold. Nothing on the host
// changes, not even a last-write stamp. Open files are memory files
// (memfd), so the drive layer reads and writes them as it does host files.
//
// Names are held by their host path with the last name upper-cased, as
// MS-DOS matches names without regard to case.
#pragma once

#include <ctime>
#include <map>
#include <optional>
#include <string>

// What the overlay holds under one name: a file, or the mark that it was
// deleted (or renamed away).
struct OverlayFile {
    bool exists = false;
    std::string bytes;  // as on disk
    time_t modified = 0;
    int permissions = 0644;  // host permission bits
};

void overlay_start();
void overlay_stop();  // forgets everything the overlay held
bool overlay_active();

// The overlay's view of a name: nullopt when the overlay does not hold it
// (the host answers).
std::optional<OverlayFile> overlay_lookup(const char* path);

// The operations of the drive layer while the overlay is active. The open
// calls give a file descriptor, or -1.
int overlay_open_read(const char* path);
// Opens for writing by the open(2) flags the drive layer would use: O_TRUNC
// empties, O_APPEND keeps the bytes, O_EXCL refuses a name that exists.
int overlay_open_write(const char* path, int flags);
bool overlay_rename(const char* from, const char* to);   // refuses a new name that exists
bool overlay_replace(const char* from, const char* to);  // replaces a file under the new name
bool overlay_link(const char* from, const char* to);     // a second name for the same bytes
bool overlay_delete(const char* path);
bool overlay_same_contents(const char* a, const char* b);
// Host permission bits of a file as the overlay sees it; -1 for none.
int overlay_permissions(const char* path);
// Before the drive layer closes a descriptor: a file written through it
// takes its bytes and stamp into the overlay.
void overlay_closing(int fd);
