// The fast-start file: a condensed copy of the definition file's
// configuration section, stamped with the definition file's last-write date
// and time. The packed stamp holds only 1980 to 2107 in steps of 2 seconds,
// so the file also takes the definition file's exact host time as its own
// last-write time, and is current only when both agree: an edit within the
// same 2 seconds, or at a time outside those years, makes it out of date.
#pragma once

#include <cstddef>
#include <cstdint>

#include "deffile/line_text.h"
#include "platform/dos_files.h"

// True when the fast-start file exists, has the definition file's exact host
// time, its first two lines hold the stamp and it is complete: its "*End of
// File" line is followed by that line's "^L=" line. A file cut short
// anywhere before that point is not current.
bool fast_start_current(const char* fast_start_path, const DosDirEntry& stamp);

// A fast-start file being written while the definition file is read.
struct FastStartWriter {
    DosFile* file = nullptr;  // nullptr: nothing is being written
    bool failed = false;
    bool line_end_due = false;  // the line copied last had none: one goes before the next
    const char* path = nullptr;
    DosDirEntry stamp;  // of the definition file
};

// Creates the file, replacing any earlier one, and writes the stamp lines.
// Leaves writer.file null when it cannot be created.
void start_fast_start(FastStartWriter& writer, const char* fast_start_path, const DosDirEntry& stamp);
// Copies a line as read, a piece of at most piece_size - 1 bytes. A piece
// cut short by a NUL byte cannot run into the next line copied.
void copy_to_fast_start(FastStartWriter& writer, const char* line, std::size_t piece_size = line_piece_size);
// Copies a "*" line, then "^L=" with its line number in the definition file.
void copy_header_to_fast_start(FastStartWriter& writer, const char* line, std::int32_t line_number);
// Closes the file and gives it the definition file's exact host time. A
// file that could not be written in full is emptied, so that it is never
// taken as current.
void finish_fast_start(FastStartWriter& writer);
// Gives the file up (the pass ends before the copy is complete).
void abandon_fast_start(FastStartWriter& writer);
