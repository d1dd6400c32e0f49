// The definition-file reader: passes over the option block, then reads the
// configuration section line by line into the system table, drawing the
// configuration list as it goes. Reads the fast-start file instead while it
// is current, and writes a new one while it reads the definition file.
//
// List slot i stands at column 3 (even i) or 38 (odd i) of row 3 + i / 2.
#include "deffile/definition_reader.h"

#include <cstring>

#include "bootswitch/fatal_error.h"
#include "common/bounded_text.h"
#include "console/console_services.h"
#include "console/screen_toolkit.h"
#include "control/program_state.h"
#include "deffile/definition_lines.h"
#include "deffile/fast_start.h"
#include "deffile/line_text.h"
#include "menu/menu_frame.h"
#include "platform/dos_files.h"
#include "scheduler/calendar.h"

namespace {

constexpr int no_entry = -1;

struct Reader {
    DosFile* file = nullptr;
    std::int32_t count = 0;        // lines read so far, the current one included
    int n = 0;                     // configurations read
    int current = no_entry;        // slot of the header read last
    bool honour_line_numbers = true;
    bool reading_fast_start = false;
    // Fast start: the slots that the "^L=" line right behind a "*" line
    // numbers (first > last: none).
    int number_first = 0;
    int number_last = -1;
    FastStartWriter writer;
};

void move_to_slot(int slot) { move_cursor(slot_column(slot), 3 + slot / 2); }

bool read_line(Reader& reader, char* line, std::size_t size) {
    if (!dos_read_line(reader.file, line, size)) return false;
    ++reader.count;
    return true;
}

[[noreturn]] void fail(Reader& reader, int code) {
    abandon_fast_start(reader.writer);
    if (reader.file != nullptr) dos_close(reader.file);
    reader.file = nullptr;
    fatal_error(code);
}

// Steps over free lines and the option block up to the configuration section.
void pass_over_option_block(Reader& reader) {
    char line[line_piece_size];
    for (;;) {
        if (!read_line(reader, line, sizeof line)) {
            // No option block: the whole file is the configuration section.
            dos_close(reader.file);
            reader.file = dos_open_read(paths.definition_path);
            if (reader.file == nullptr) fail(reader, 54);
            reader.count = 0;
            return;
        }
        if (is_whole_line(line, "^DEF_START")) break;
        if (starts_with(line, "^DEF_FILE=")) return;
    }
    for (;;) {
        if (!read_line(reader, line, sizeof line)) fail(reader, 56);
        if (is_whole_line(line, "^DEF_END")) return;
    }
}

void read_header(Reader& reader, const char* line) {
    copy_header_to_fast_start(reader.writer, line, reader.count);
    const bool end_of_file = std::strstr(line, "*End of File") != nullptr;
    if (reader.n >= slot_total && !end_of_file) {
        // The table is full: a further configuration is passed over whole.
        reader.current = no_entry;
        return;
    }
    move_to_slot(reader.n);
    if (end_of_file) {
        for (int slot = reader.n; slot < slot_total; ++slot) systems.entries[slot].line_number = reader.count;
        reader.honour_line_numbers = false;
        reader.number_first = reader.n;
        reader.number_last = slot_total - 1;
        return;
    }
    reader.number_first = reader.number_last = reader.n;
    SystemEntry& entry = systems.entries[reader.n];
    entry.line_number = reader.count;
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

// The lines after ">>>" up to "<<<", added to the current description.
void read_description_block(Reader& reader) {
    char piece[block_piece_size];
    while (read_line(reader, piece, sizeof piece)) {
        if (piece[0] == ';') continue;
        copy_to_fast_start(reader.writer, piece, sizeof piece);
        if (starts_with(piece, "<<<")) break;
        if (reader.current != no_entry) append_text(systems.entries[reader.current].description, piece);
    }
}

void read_section_line(Reader& reader, const char* line) {
    const int number_first = reader.number_first;
    const int number_last = reader.number_last;
    reader.number_first = 0;
    reader.number_last = -1;
    SystemEntry* entry = reader.current != no_entry ? &systems.entries[reader.current] : nullptr;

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
    } else if (line[0] == '*') {
        read_header(reader, line);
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
    } else if (starts_with(line, ">>>")) {
        copy_to_fast_start(reader.writer, line);
        read_description_block(reader);
    }
}

// Opens the file that this pass reads and starts a new fast-start file when
// the definition file is read.
void open_source(Reader& reader, const DosDirEntry& stamp) {
    if (fast_start_current(paths.fast_start_path, stamp)) {
        reader.file = dos_open_read(paths.fast_start_path);
        if (reader.file != nullptr) {
            reader.reading_fast_start = true;
            return;
        }
    }
    if (settings.file_flags & write_fast_start) start_fast_start(reader.writer, paths.fast_start_path, stamp);
    reader.file = dos_open_read(paths.definition_path);
    if (reader.file == nullptr) fail(reader, 54);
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

std::int16_t read_definitions() {
    for (SystemEntry& entry : systems.entries) entry.description[0] = '\0';

    DosDirEntry stamp;
    if (!dos_find_file(paths.definition_path, &stamp)) fatal_error(54);

    Reader reader;
    open_source(reader, stamp);
    // The fast-start file has no option block: all of it is the section.
    if (!reader.reading_fast_start) pass_over_option_block(reader);

    char line[line_piece_size];
    while (read_line(reader, line, sizeof line)) read_section_line(reader, line);

    dos_close(reader.file);
    finish_fast_start(reader.writer);

    draw_separator(settings.free_space_mode);
    if (settings.free_space_mode == 2) show_scheduler(settings.data_dir);

    if (settings.show_all_slots != 1) return static_cast<std::int16_t>(reader.n);
    draw_free_slots(reader.n);
    return slot_total;
}
