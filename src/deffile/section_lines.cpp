// Walking the configuration section of a definition file.
#include "deffile/section_lines.h"

#include <cstring>

#include "deffile/line_text.h"

namespace {

// Counts pieces, not line ends: a line longer than the buffer takes several reads, and each adds
// one to walk.count.
bool read_counted(SectionWalk& walk, char* line, std::size_t size) {
    if (!dos_read_line(walk.file, line, size)) return false;
    ++walk.count;
    return true;
}

}  // namespace

int pass_over_option_block(SectionWalk& walk) {
    char line[line_piece_size];
    for (;;) {
        if (!read_counted(walk, line, sizeof line)) {
            // No option block: the whole file is the configuration section.
            dos_close(walk.file);
            walk.file = dos_open_read(walk.path);
            walk.count = 0;
            return walk.file == nullptr ? 54 : 0;
        }
        if (is_whole_line(line, "^DEF_START")) {
            walk.block_start = walk.count;
            break;
        }
        // This marker ends the search with block_start still 0, and the next read gives the line
        // after it.
        if (starts_with(line, "^DEF_FILE=")) return 0;
    }
    for (;;) {
        if (!read_counted(walk, line, sizeof line)) return 56;
        if (is_whole_line(line, "^DEF_END")) return 0;
    }
}

bool next_section_line(SectionWalk& walk, char* line, std::size_t size, SectionLine& kind) {
    if (walk.in_block) {
        // The smaller size wins, so a block line of 100 characters comes as 79 and then 21 plus
        // its line end. Each piece is tested for "<<<", even one that starts in mid-line.
        if (!read_counted(walk, line, size < block_piece_size ? size : block_piece_size)) {
            walk.in_block = false;
            return false;
        }
        if (starts_with(line, "<<<")) {
            walk.in_block = false;
            kind = SectionLine::block_end;
        } else {
            kind = SectionLine::block_line;
        }
        return true;
    }
    if (!read_counted(walk, line, size < line_piece_size ? size : line_piece_size)) return false;
    // Kinds are judged per piece here too: when a line runs past 127 characters, a "*" as its
    // 128th makes the rest a header.
    if (line[0] == '*') {
        kind = std::strstr(line, "*End of File") != nullptr ? SectionLine::end_of_file : SectionLine::header;
    } else if (starts_with(line, ">>>")) {
        walk.in_block = true;
        kind = SectionLine::block_start;
    } else {
        kind = SectionLine::content;
    }
    return true;
}
