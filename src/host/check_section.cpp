// The traps of the configuration section, read in pieces as the reader and
// the start-up file writer read it.
#include <cstring>

#include "common/bounded_text.h"
#include "common/shift_jis.h"
#include "common/text.h"
#include "deffile/section_lines.h"
#include "host/check.h"
#include "host/check_pieces.h"
#include "host/host_session.h"
#include "platform/machine.h"
#include "platform/programs.h"
#include "state/program_state.h"
#include "tools/template_expansion.h"

namespace {

constexpr std::size_t field_text = 18;  // password and user name, besides the line end
constexpr std::size_t description_limit = 559;
constexpr std::size_t load_name_limit = 49;
constexpr std::size_t label_limit = 6;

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
    int headers = 0;  // configurations read
    bool end_of_file = false;
    long last_line = 0;
    // The description block being read.
    long block_line = 0;
    std::string description;

    Section(const std::string& f, CheckReport& r) : file(f), report(r) {}
    void warn(const std::string& message) { report.warn(file, reader.line, message); }
};

std::string quoted(const std::string& shift_jis) { return "\"" + utf8_text(shift_jis) + "\""; }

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

void check_header(Section& s, const char* piece) {
    s.part = Part::config;
    const std::string name = without_line_end(piece + 1);
    std::string lower = name;
    for (char& c : lower) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    if (lower.find("end of file") != std::string::npos) {
        s.warn(quoted(piece[0] + name) +
               " is a configuration, not the end: the marker is \"*End of File\", "
               "exactly so");
    }
    if (s.headers == slot_total) s.warn("more than 26 configurations: this one and those after it are not listed");
    if (s.headers < slot_total) {
        const std::size_t width = s.headers % 2 == 0 ? 33 : 41;
        if (name.size() > width)
            s.warn("the name is " + std::to_string(name.size()) + " columns wide; slot " +
                   std::string(1, static_cast<char>('A' + s.headers)) + " shows " + std::to_string(width));
    }
    ++s.headers;
}

void check_protection(Section& s, const char* piece) {
    const char* text = piece + (piece[1] == '$' ? 2 : 1);
    const std::string line = without_line_end(text);
    if (line.empty()) return;
    const std::size_t colon = line.find(':');
    const std::string password = line.substr(0, colon);
    if (password.size() > field_text)
        s.warn("the password is " + std::to_string(password.size()) + " characters; only the first 18 count");
    if (colon == std::string::npos) return;
    const std::string user = line.substr(colon + 1);
    if (user.find(':') != std::string::npos)
        s.warn("a \":\" ends the password: the password is " + quoted(password) + " and the user name " + quoted(user));
    else if (user.size() > field_text)
        s.warn("the user name is " + std::to_string(user.size()) + " characters; only the first 18 count");
}

void check_drive(Section& s, const char* piece) {
    const char letter = upper_ascii(piece[1]);
    if (letter < 'A' || letter > 'Z') {
        s.warn("the \"&\" line names no drive letter: the boot-drive check fails for this configuration");
        return;
    }
    const std::string drive(1, letter);
    if (machine.drives.root[letter - 'A'].empty()) {
        s.warn("drive " + drive + ": is not mapped (VEMRO_DRIVES): the boot-drive check stops this configuration");
        return;
    }
    const std::string io_sys = drive + ":\\IO.SYS";
    if (!dos_file_exists(io_sys.c_str()))
        s.warn("drive " + drive + ": (" + machine.drives.root[letter - 'A'] +
               ") has no IO.SYS: the boot-drive check stops this configuration");
}

// An "@LOAD" line as the writer takes it: the name from the first letter or
// digit after "=".
void check_load(Section& s, const char* piece) {
    char line[line_piece_size];
    copy_text(line, piece);
    upper_case_text(line);
    const char* equals = std::strchr(line, '=');
    const char* name = equals;
    while (name && *name && !((*name >= 'A' && *name <= 'Z') || (*name >= '0' && *name <= '9'))) ++name;
    if (!name || *name == '\0' || *name == '\n') {
        s.warn("the @LOAD line names no file (\"=\" and a name are needed): the switch ends with fatal error 55");
        return;
    }
    const std::string file = without_line_end(name);
    if (file.size() > load_name_limit) {
        s.warn("the @LOAD name is " + std::to_string(file.size()) + " characters; at most 49 are taken");
        return;
    }
    if (!dos_file_exists(file.c_str())) {
        const std::string host = host_path_of(file.c_str());
        s.warn("the @LOAD file " + quoted(file) + (host.empty() ? "" : " (" + host + ")") +
               " does not open: the switch ends with fatal error 55");
    }
}

void check_at_line(Section& s, const char* piece) {
    char upper[line_piece_size];
    copy_text(upper, piece);
    upper_case_text(upper);
    if (std::strstr(upper, "@LOAD") != nullptr) {
        check_load(s, piece);
    } else if (s.part == Part::config && !starts_with(piece, "@RUN=")) {
        s.warn("an \"@\" line in the CONFIG part is dropped: only @LOAD lines count there (move it after \"#\")");
    }
}

void check_function_line(Section& s, const char* piece) {
    const char* text = piece + std::strlen("^FUNC=");
    if (*text != '"') {
        s.warn("^FUNC= needs the label in quotation marks: ^FUNC=\"LABEL\" COMMAND");
        return;
    }
    const char* close = std::strchr(text + 1, '"');
    if (!close) {
        s.warn("^FUNC= has no closing quotation mark after its label: no command is set");
        return;
    }
    const std::size_t label = static_cast<std::size_t>(close - text - 1);
    if (label > label_limit)
        s.warn("the ^FUNC= label is " + std::to_string(label) + " characters; the f5 key shows the first 6");
    if (is_line_end(close[1]) || is_line_end(close[2])) s.warn("^FUNC= gives no command after its label");
}

void check_edit_line(Section& s, const char* piece) {
    const char* longest =
        std::strlen(paths.option_path) > std::strlen(paths.definition_path) ? paths.option_path : paths.definition_path;
    char command[128];
    if (!expand_edit_template(piece + std::strlen("^EDIT="), "99999", longest, command, sizeof command))
        s.warn("the ^EDIT= command expanded with the file name " + quoted(longest) +
               " is over 127 characters: the editor is not started");
}

// The free space of the description: rows R - 8 to R - 2 of the menu.
constexpr int description_rows = 7;

// A piece of a description block, added as the reader adds it.
void add_to_description(Section& s, const char* piece) {
    if (s.reader.continued) return;
    if (piece[0] == ';') return;
    if (piece[0] == '*') s.warn("a \"*\" line inside a description block is description text, not a configuration");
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

// A content line of the section.
void check_content(Section& s, const char* piece) {
    if (piece[0] == ';') return;
    if (starts_with(piece, "^EDIT=")) check_edit_line(s, piece);
    if (starts_with(piece, "^FUNC=")) check_function_line(s, piece);
    if (s.part == Part::none || s.end_of_file) return;
    if (piece[0] == '$') check_protection(s, piece);
    if (piece[0] == '&') check_drive(s, piece);
    if (s.part == Part::config || s.part == Part::autoexec) {
        if (piece[0] == '@')
            check_at_line(s, piece);
        else if (s.part == Part::config && piece[0] == '#') {
            s.part = Part::autoexec;
            if (piece[1] == '@') check_at_line(s, piece + 1);
        } else if (s.part == Part::autoexec && (piece[0] == '&' || piece[0] == '$'))
            s.part = Part::after;
    }
}

void check_piece(Section& s, const char* piece, SectionLine kind) {
    switch (kind) {
        case SectionLine::header: check_header(s, piece); break;
        case SectionLine::end_of_file: s.end_of_file = true; break;
        case SectionLine::block_start:
            if (s.part == Part::autoexec) s.part = Part::after;
            s.block_line = s.reader.line;
            break;
        case SectionLine::block_line: add_to_description(s, piece); break;
        case SectionLine::block_end: finish_description(s); break;
        case SectionLine::content: check_content(s, piece); break;
    }
}

}  // namespace

void check_definition_file(const std::string& dos_path, bool is_option_file, CheckReport& report) {
    Section s(dos_path, report);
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
    if (s.reader.walk.file) static_cast<void>(dos_close(s.reader.walk.file));
    if (front_end == 0 && !s.end_of_file)
        report.warn(dos_path, s.last_line,
                    "no \"*End of File\" line: the fast-start file is never used and the free slots get no line "
                    "number for the editor");
}

void check_settings(const std::string& option_path, CheckReport& report) {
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
                    "the rebooter (R=) " + quoted(settings.rebooter) +
                        " cannot be found: every switch ends with fatal error 50");
}
