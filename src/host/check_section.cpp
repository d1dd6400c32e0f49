// The configuration section, read in pieces as the reader and the start-up
// file writer read it: each line goes to the table of line traps with the
// place it stands in; the checks of a whole configuration or block are here.
#include <cstring>
#include <vector>

#include "common/bounded_text.h"
#include "common/shift_jis.h"
#include "common/text.h"
#include "deffile/section_lines.h"
#include "host/check.h"
#include "host/check_pieces.h"
#include "host/check_traps.h"
#include "host/host_session.h"
#include "platform/machine.h"
#include "platform/programs.h"
#include "state/program_state.h"

namespace {

constexpr std::size_t description_limit = 559;

enum class Part { none, config, autoexec, after };

// The section walk that the reader and the writer share, with the line an
// editor shows: a piece that fills its buffer without a line end is
// followed by a piece of the same line.
struct TrackedWalk {
    SectionWalk walk;
    long line = 0;
    bool continued = false;  // the piece read last continues the line before it
    bool cut = false;        // the piece read last has no line end: the line goes on

    bool next(char* piece, std::size_t size, SectionLine& kind) {
        if (!next_section_line(walk, piece, size, kind)) return false;
        const bool in_block = kind == SectionLine::block_line || kind == SectionLine::block_end;
        const std::size_t limit = (in_block ? block_piece_size : line_piece_size) - 1;
        continued = cut;
        if (!continued) ++line;
        const std::size_t length = std::strlen(piece);
        cut = length == limit && piece[length - 1] != '\n';
        return true;
    }
};

struct Section {
    const std::string& file;
    CheckReport& report;
    TrackedWalk reader;
    Part part = Part::none;
    int headers = 0;       // configurations read
    long header_line = 0;  // the line of the current configuration's header
    bool end_of_file = false;
    long last_line = 0;
    std::vector<long>& header_lines;
    // The description block being read.
    long block_line = 0;
    std::string description;

    Section(const std::string& f, CheckReport& r, std::vector<long>& lines) : file(f), report(r), header_lines(lines) {}
    void warn(const std::string& message) { report.warn(file, reader.line, message); }
};

// The free lines and the option block: the pieces the walk passed over.
// Sets the editor line and the cut state where the section begins.
void check_front(Section& s, long front_pieces, bool is_option_file) {
    PieceReader front(s.file);
    char piece[line_piece_size];
    bool in_block = false;
    for (long n = 0; n < front_pieces && front.next(piece, sizeof piece); ++n) {
        if (front.continued) continue;
        if (in_block) {
            in_block = !is_whole_line(piece, "^DEF_END");
        } else if (is_whole_line(piece, "^DEF_START")) {
            in_block = true;
            if (!is_option_file)
                s.report.warn(s.file, front.line,
                              "this option block is passed over: the options come from the option file (the "
                              "program's own .DAT or its ^DEF_FILE= target)");
        } else if (piece[0] == '*') {
            s.report.warn(s.file, front.line,
                          "a \"*\" line before the option block is a free line: the reader skips it, it is no "
                          "configuration");
        }
    }
    s.reader.line = front.line;
    s.reader.cut = front.cut;
}

// The free space of the description: rows R - 8 to R - 2 of the menu.
constexpr int description_rows = 7;

// A piece of a description block, added as the reader adds it.
void add_to_description(Section& s, const char* piece) {
    if (s.reader.continued) return;
    if (piece[0] == ';') return;
    s.description += piece;
}

void finish_description(Section& s) {
    if (s.block_line == 0) return;
    std::string& text = s.description;
    if (text.size() > description_limit) {
        s.report.warn(s.file, s.block_line,
                      "the description is " + std::to_string(text.size()) + " characters; it is cut at 559");
        text.resize(description_limit);
    }
    int rows = 0;
    for (std::size_t at = 0; at < text.size(); ++rows) {
        const std::size_t end = text.find('\n', at);
        at = end == std::string::npos ? text.size() : end + 1;
    }
    if (rows > description_rows)
        s.report.warn(s.file, s.block_line,
                      "the description has " + std::to_string(rows) + " lines; the free space shows the first 7");
    s.block_line = 0;
    text.clear();
}

Place place_of(Part part) {
    switch (part) {
        case Part::none: return before_headers;
        case Part::config: return config_part;
        case Part::autoexec: return autoexec_part;
        case Part::after: return after_autoexec;
    }
    return before_headers;
}

void traps(Section& s, const char* piece, Place place) {
    check_line_traps(s.file, s.reader.line, {piece, place, s.headers - 1}, s.report);
}

// A configuration whose CONFIG part runs to the next header: every line of
// it goes into CONFIG.SYS.
void finish_configuration(Section& s) {
    if (s.part == Part::config)
        s.report.warn(s.file, s.header_line,
                      "configuration " + std::string(1, static_cast<char>('A' + s.headers - 1)) +
                          " has no \"#\" line in column 1: all its lines, AUTOEXEC lines (PROMPT, PATH) and \"&\" "
                          "lines included, go into CONFIG.SYS");
}

void check_header(Section& s, const char* piece) {
    if (!s.end_of_file) finish_configuration(s);
    // A slot without a name cannot be chosen: nothing of it is ever written.
    s.part = is_line_end(piece[1]) ? Part::after : Part::config;
    s.header_line = s.reader.line;
    ++s.headers;
    if (s.headers <= slot_total) s.header_lines.push_back(s.reader.line);
    traps(s, piece, header_line);
}

// A content line: its traps at its place, then the part it ends.
void check_content(Section& s, const char* piece) {
    if (piece[0] == ';') return;
    traps(s, piece, s.end_of_file ? after_end : place_of(s.part));
    if (s.end_of_file) return;
    // An entry command takes the place of the switch: the parts are never written.
    if (starts_with(piece, "@RUN=") && s.part != Part::none) s.part = Part::after;
    if (s.part == Part::config && piece[0] == '#')
        s.part = Part::autoexec;
    else if (s.part == Part::autoexec && (piece[0] == '&' || piece[0] == '$'))
        s.part = Part::after;
}

void check_piece(Section& s, const char* piece, SectionLine kind) {
    switch (kind) {
        case SectionLine::header: check_header(s, piece); break;
        case SectionLine::end_of_file:
            if (!s.end_of_file) finish_configuration(s);
            s.end_of_file = true;
            s.part = Part::none;
            break;
        case SectionLine::block_start:
            traps(s, piece, s.end_of_file ? after_end : place_of(s.part));
            if (s.part == Part::autoexec) s.part = Part::after;
            s.block_line = s.reader.line;
            break;
        case SectionLine::block_line:
            traps(s, piece, description);
            // In the CONFIG part the block's lines are CONFIG lines: a "#" among them ends the part.
            if (s.part == Part::config && piece[0] == '#' && !s.reader.continued) s.part = Part::autoexec;
            add_to_description(s, piece);
            break;
        case SectionLine::block_end: finish_description(s); break;
        case SectionLine::content: check_content(s, piece); break;
    }
}

}  // namespace

void check_definition_file(const std::string& dos_path, bool is_option_file, CheckReport& report,
                           std::vector<long>& header_lines) {
    Section s(dos_path, report, header_lines);
    s.reader.walk.path = dos_path.c_str();
    s.reader.walk.file = dos_open_read(dos_path.c_str());
    if (!s.reader.walk.file) return;
    const int front_end = pass_over_option_block(s.reader.walk);
    if (front_end == 0) check_front(s, s.reader.walk.count, is_option_file);
    char piece[line_piece_size];
    SectionLine kind;
    while (front_end == 0 && s.reader.next(piece, sizeof piece, kind)) {
        const bool in_block = kind == SectionLine::block_line || kind == SectionLine::block_end;
        if (s.reader.cut)
            s.warn("the line is longer than " + std::to_string((in_block ? block_piece_size : line_piece_size) - 1) +
                   " characters: the rest is read as a line of its own (and may mean something else)");
        if (s.reader.continued && !in_block) {
            // The rest of a long line: classified on its own by the reader.
            if (piece[0] != '*' && piece[0] != '$' && piece[0] != '&' && piece[0] != '#' && piece[0] != '@' &&
                !starts_with(piece, ">>>"))
                continue;
            s.warn("the rest of the long line begins with \"" + std::string(1, piece[0]) +
                   "\" and counts as such a line");
        }
        check_piece(s, piece, kind);
        s.last_line = s.reader.line;
    }
    finish_description(s);
    if (!s.end_of_file) finish_configuration(s);
    if (s.reader.walk.file) static_cast<void>(dos_close(s.reader.walk.file));
    if (front_end == 0 && !s.end_of_file)
        report.warn(dos_path, s.last_line,
                    "no \"*End of File\" line: the fast-start file is never used and the free slots get no line "
                    "number for the editor");
}

void check_settings(const std::string& option_path, CheckReport& report) {
    if (settings.auto_run_seconds < 0) {
        bool told = false;
        const std::string gives = "gives " + std::to_string(settings.auto_run_seconds) + ": the count-down chooses";
        for (const CheckFinding& f : report.findings) told = told || f.message.find(gives) != std::string::npos;
        if (!told)
            report.warn(option_path, 0,
                        "the count-down (/T) is " + std::to_string(settings.auto_run_seconds) +
                            ": it chooses configuration A at once, before a key can stop it");
    }
    const std::string data_dir = settings.data_dir;
    if (!data_dir.empty() && data_dir.back() != '\\' && data_dir.back() != ':')
        report.warn(option_path, 0,
                    "the data directory (D=) \"" + utf8_text(data_dir) +
                        "\" is put in front of the file names as it stands: without a final \"\\\" the definition "
                        "file is \"" +
                        utf8_text(data_dir) + "VEMRO.DAT\"");
    if (settings.rebooter[0] == '\0') return;
    bool found = false;
    Hooks kept = machine.hooks;
    static bool* seen = nullptr;
    seen = &found;
    machine.hooks.replace = [](const std::string&, const ProgramEnd&) { *seen = true; };
    replace_program(settings.rebooter, {settings.rebooter, "A:"});
    machine.hooks = kept;
    if (!found)
        report.warn(option_path, 0,
                    "the rebooter (R=) \"" + utf8_text(settings.rebooter) +
                        "\" cannot be found: every switch ends with fatal error 50");
}
