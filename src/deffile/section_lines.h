// The configuration section of a definition file, line by line, as every
// reader of the file sees it: free lines, the "^DEF_FILE=" line and the
// option block come before it; inside the section a ">>>" line opens a
// description block, read in 79-character pieces up to its "<<<" line. A
// "*" line of the section outside a block is a header, and only such a line;
// the headers that hold "*End of File" take no slot.
// The list and the start-up file writer both walk the file through here, so
// slot i on the screen and the section written are one and the same.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/dos_files.h"

enum class SectionLine : unsigned char {
    content,      // any other line of the section, ";" comments included
    header,       // a configuration header: the next slot
    end_of_file,  // a header that holds "*End of File"
    block_start,  // the ">>>" line
    block_line,   // a piece inside the block, ";" pieces included
    block_end,    // the "<<<" piece that closes the block
};

// True for a header kind: a configuration's or "*End of File".
inline bool is_header(SectionLine kind) { return kind == SectionLine::header || kind == SectionLine::end_of_file; }

struct SectionWalk {
    DosFile* file = nullptr;
    const char* path = nullptr;    // reopened when the file has no option block
    std::int32_t count = 0;        // lines read so far, the current one included
    std::int32_t block_start = 0;  // the line of "^DEF_START", 0 for none
    bool in_block = false;
};

// Passes over free lines and the option block of walk.file, opened from
// walk.path. Returns 0, or the fatal code: 54 when the file cannot be opened
// again (no option block), 56 when the option block has no end. A file that
// is read as a section from its first line needs no call.
int pass_over_option_block(SectionWalk& walk);

// Reads the next line of the section into line (size at least 128 bytes):
// at most 127 characters, 79 inside a block. False at the end of the file.
bool next_section_line(SectionWalk& walk, char* line, std::size_t size, SectionLine& kind);
