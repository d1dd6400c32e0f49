// Writing the fast-start file and the test whether it is current.
#include "deffile/fast_start.h"

#include <cstring>

#include "common/bounded_text.h"
#include "deffile/line_text.h"
#include "deffile/section_lines.h"
#include "state/program_state.h"

namespace {

// Reads on to the "*End of File" header, walking the section as the reader
// does, and checks the complete "^L=" line behind it.
bool has_end_of_file_line(DosFile* file) {
    SectionWalk walk;
    walk.file = file;
    char line[line_piece_size];
    SectionLine kind;
    while (next_section_line(walk, line, sizeof line, kind)) {
        if (kind == SectionLine::end_of_file) {
            if (!dos_read_line(file, line)) return false;
            const std::size_t length = std::strlen(line);
            return starts_with(line, "^L=") && line[length - 1] == '\n';
        }
    }
    return false;
}

void write_line(FastStartWriter& writer, const char* text) {
    if (writer.file == nullptr || writer.failed) return;
    if (writer.line_end_due && !dos_write_text(writer.file, "\n")) writer.failed = true;
    writer.line_end_due = false;
    if (!writer.failed && !dos_write_text(writer.file, text)) writer.failed = true;
}

// Leaves an empty file behind, which is never current.
void empty_fast_start(const char* path) {
    DosFile* file = dos_create(path, paths.definition_path);
    if (file != nullptr) dos_close(file);
}

// A short piece without its line end is the file's unterminated last line,
// or a line cut at a NUL byte: whatever is written after it starts on a line
// of its own, and the file's last line stays as it was. A full piece reads
// back split at the same place, so it needs nothing.
void end_short_piece(FastStartWriter& writer, const char* line, std::size_t piece_size) {
    const std::size_t length = std::strlen(line);
    if (length + 1 < piece_size && (length == 0 || line[length - 1] != '\n')) writer.line_end_due = true;
}

}  // namespace

bool fast_start_current(const char* fast_start_path, const DosDirEntry& stamp) {
    DosDirEntry own;
    if (!dos_find_file(fast_start_path, &own) || own.host_time_ns != stamp.host_time_ns) return false;
    DosFile* file = dos_open_read(fast_start_path);
    if (file == nullptr) return false;
    char line[line_piece_size];
    const bool current = dos_read_line(file, line) && read_unsigned_decimal(line) == stamp.date &&
                         dos_read_line(file, line) && read_unsigned_decimal(line) == stamp.time &&
                         has_end_of_file_line(file);
    dos_close(file);
    return current;
}

void start_fast_start(FastStartWriter& writer, const char* fast_start_path, const DosDirEntry& stamp) {
    writer = FastStartWriter{};
    writer.path = fast_start_path;
    writer.stamp = stamp;
    // It holds the protection lines: no more readable than the definition file.
    writer.file = dos_create(fast_start_path, paths.definition_path);
    if (writer.file == nullptr) return;
    char stamp_line[16];
    format_text(stamp_line, "%u\n", static_cast<unsigned>(stamp.date));
    write_line(writer, stamp_line);
    format_text(stamp_line, "%u\n", static_cast<unsigned>(stamp.time));
    write_line(writer, stamp_line);
}

void copy_to_fast_start(FastStartWriter& writer, const char* line, std::size_t piece_size) {
    write_line(writer, line);
    end_short_piece(writer, line, piece_size);
}

void copy_header_to_fast_start(FastStartWriter& writer, const char* line, std::int32_t line_number) {
    write_line(writer, line);
    end_short_piece(writer, line, line_piece_size);
    char number_line[24];
    format_text(number_line, "^L=%ld\n", static_cast<long>(line_number));
    write_line(writer, number_line);
}

void finish_fast_start(FastStartWriter& writer) {
    if (writer.file == nullptr) return;
    const bool closed = dos_close(writer.file);
    writer.file = nullptr;
    if (writer.failed || !closed)
        empty_fast_start(writer.path);
    else
        static_cast<void>(dos_take_exact_time(writer.path, writer.stamp));  // without it: not current, read again
}

void abandon_fast_start(FastStartWriter& writer) {
    if (writer.file == nullptr) return;
    dos_close(writer.file);
    writer.file = nullptr;
    empty_fast_start(writer.path);
}
