// The definition-file reader: passes over the option block, then reads the
// configuration section line by line into the system table, drawing the
// configuration list as it goes. Reads the fast-start file instead while it
// is current, and writes a new one while it reads the definition file.
//
// List slot i stands at column 3 (even i) or 38 (odd i) of row 3 + i / 2.
#include "deffile/definition_reader.h"

#include <cstring>

#include "common/bounded_text.h"
#include "console/screen_toolkit.h"
#include "deffile/definition_lines.h"
#include "deffile/fast_start.h"
#include "deffile/line_text.h"
#include "deffile/section_lines.h"
#include "deffile/start_notes.h"
#include "frame/fatal_error.h"
#include "frame/menu_frame.h"
#include "platform/console_services.h"
#include "platform/dos_files.h"
#include "scheduler/calendar.h"
#include "state/program_state.h"

namespace {

constexpr int no_entry = -1;

struct Reader {
    SectionWalk walk;
    int n = 0;               // configurations read
    int current = no_entry;  // slot of the header read last
    bool honour_line_numbers = true;
    bool reading_fast_start = false;
    // Fast start: the slots that the "^L=" line right behind a "*" line
    // numbers (first > last: none).
    int number_first = 0;
    int number_last = -1;
    FastStartWriter writer;
};

void move_to_slot(int slot) { move_cursor(slot_column(slot), 3 + slot / 2); }

[[noreturn]] void fail(Reader& reader, int code) {
    abandon_fast_start(reader.writer);
    if (reader.walk.file != nullptr) dos_close(reader.walk.file);
    reader.walk.file = nullptr;
    fatal_error(code);
}

void read_header(Reader& reader, const char* line, bool end_of_file) {
    copy_header_to_fast_start(reader.writer, line, reader.walk.count);
    if (reader.n >= slot_total && !end_of_file) {
        // The table is full: a further configuration is passed over whole.
        reader.current = no_entry;
        return;
    }
    move_to_slot(reader.n);
    if (end_of_file) {
        for (int slot = reader.n; slot < slot_total; ++slot) systems.entries[slot].line_number = reader.walk.count;
        reader.honour_line_numbers = false;
        reader.number_first = reader.n;
        reader.number_last = slot_total - 1;
        return;
    }
    reader.number_first = reader.number_last = reader.n;
    SystemEntry& entry = systems.entries[reader.n];
    entry.line_number = reader.walk.count;
    if (!is_line_end(line[1])) entry.selectable = 1;
    format_text(run_state.text_buffer, "\x1b[%dm%c\x1b[m:%s", settings.mark_colour, 'A' + reader.n, line + 1);
    write_coloured(run_state.text_buffer);
    reader.current = reader.n;
    ++reader.n;
}

// The "^L=" line. In the fast-start file each one stands right behind its
// "*" line and gives that line's number in the definition file: a
// configuration's, or for "*End of File" the free slots'. In the definition
// file it is honoured while no copy is written, up to "*End of File".
void read_line_number(Reader& reader, const char* line, int first, int last) {
    const std::int32_t number = read_decimal(line + 3);
    if (reader.reading_fast_start) {
        for (int slot = first; slot <= last; ++slot) systems.entries[slot].line_number = number;
        return;
    }
    if (reader.honour_line_numbers && reader.writer.file == nullptr && reader.current != no_entry)
        systems.entries[reader.current].line_number = number;
}

// A piece of a description block: added to the current description; the
// "<<<" piece closes the block.
void read_block_piece(Reader& reader, const char* piece, SectionLine kind) {
    if (piece[0] == ';') return;
    copy_to_fast_start(reader.writer, piece, block_piece_size);
    if (kind == SectionLine::block_line && reader.current != no_entry)
        append_text(systems.entries[reader.current].description, piece);
}

void read_section_line(Reader& reader, const char* line, SectionLine kind) {
    const int number_first = reader.number_first;
    const int number_last = reader.number_last;
    reader.number_first = 0;
    reader.number_last = -1;
    SystemEntry* entry = reader.current != no_entry ? &systems.entries[reader.current] : nullptr;

    if (kind == SectionLine::block_line || kind == SectionLine::block_end) {
        read_block_piece(reader, line, kind);
        return;
    }
    if (line[0] == ';') return;
    if (starts_with(line, "^EDIT=")) {
        copy_text(systems.edit_template, line + 6);
        copy_to_fast_start(reader.writer, line);
    } else if (starts_with(line, "^RB=")) {
        copy_text(systems.pre_restart_command, line + 4);
        copy_to_fast_start(reader.writer, line);
    } else if (starts_with(line, "^FUNC=")) {
        apply_function_line(line);
        copy_to_fast_start(reader.writer, line);
    } else if (is_header(kind)) {
        read_header(reader, line, kind == SectionLine::end_of_file);
    } else if (starts_with(line, "^L=")) {
        read_line_number(reader, line, number_first, number_last);
    } else if (starts_with(line, "@RUN=")) {
        if (entry) copy_text(entry->run_command, line + 5);
        copy_to_fast_start(reader.writer, line);
    } else if (line[0] == '$') {
        if (entry) apply_protection_line(*entry, line);
        copy_to_fast_start(reader.writer, line);
    } else if (line[0] == '&') {
        if (entry) apply_drive_line(*entry, line);
        copy_to_fast_start(reader.writer, line);
    } else if (kind == SectionLine::block_start) {
        copy_to_fast_start(reader.writer, line);
    }
}

// Opens the file that this pass reads and starts a new fast-start file when
// the definition file is read.
void open_source(Reader& reader, const DosDirEntry& stamp) {
    if (fast_start_current(paths.fast_start_path, stamp)) {
        reader.walk.file = dos_open_read(paths.fast_start_path);
        if (reader.walk.file != nullptr) {
            reader.reading_fast_start = true;
            return;
        }
    }
    if (settings.file_flags & write_fast_start) start_fast_start(reader.writer, paths.fast_start_path, stamp);
    reader.walk.file = dos_open_read(paths.definition_path);
    reader.walk.path = paths.definition_path;
    if (reader.walk.file == nullptr) {
        note_definition_file_missing(paths.definition_path);
        fail(reader, 54);
    }
}

// Letters of the slots without a configuration, each at its own place.
void draw_free_slots(int n) {
    if (n >= slot_total) return;
    for (int slot = n; slot < slot_total; ++slot) {
        move_to_slot(slot);
        format_text(run_state.text_buffer, "\x1b[%dm%c\x1b[m:", settings.mark_colour, 'A' + slot);
        write_coloured(run_state.text_buffer);
    }
    move_to_slot(slot_total);
}

}  // namespace

std::int16_t configurations_read() { return systems.configuration_count; }

std::int16_t read_definitions() {
    for (SystemEntry& entry : systems.entries) entry.description[0] = '\0';

    DosDirEntry stamp;
    if (!dos_find_file(paths.definition_path, &stamp)) {
        note_definition_file_missing(paths.definition_path);
        fatal_error(54);
    }

    Reader reader;
    open_source(reader, stamp);
    // The fast-start file has no option block: all of it is the section.
    if (!reader.reading_fast_start) {
        const int code = pass_over_option_block(reader.walk);
        if (code == 54) note_definition_file_missing(paths.definition_path);
        if (code == 56) note_option_block_unclosed(paths.definition_path, reader.walk.block_start);
        if (code != 0) fail(reader, code);
    }

    char line[line_piece_size];
    SectionLine kind;
    while (next_section_line(reader.walk, line, sizeof line, kind)) read_section_line(reader, line, kind);

    dos_close(reader.walk.file);
    finish_fast_start(reader.writer);

    systems.configuration_count = static_cast<std::int16_t>(reader.n);
    draw_separator(settings.free_space_mode);
    if (settings.free_space_mode == 2) show_scheduler(settings.data_dir);

    if (settings.show_all_slots != 1) return static_cast<std::int16_t>(reader.n);
    draw_free_slots(reader.n);
    return slot_total;
}
