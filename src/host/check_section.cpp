// The traps of the configuration section, read in pieces as the reader and
// the start-up file writer read it.
#include <cstring>

#include "common/bounded_text.h"
#include "common/shift_jis.h"
#include "control/program_state.h"
#include "host/check.h"
#include "host/check_pieces.h"
#include "host/host_session.h"
#include "platform/machine.h"
#include "platform/programs.h"
#include "tools/template_expansion.h"

namespace {

constexpr std::size_t field_text = 18;         // password and user name, besides the line end
constexpr std::size_t description_limit = 559;
constexpr std::size_t load_name_limit = 49;
constexpr std::size_t label_limit = 6;

enum class Part { none, config, autoexec, after };

struct Section {
    const std::string& file;
    CheckReport& report;
    PieceReader reader;
    Part part = Part::none;
    int headers = 0;         // configurations read
    bool end_of_file = false;
    long last_line = 0;

    Section(const std::string& f, CheckReport& r) : file(f), report(r), reader(f) {}
    void warn(const std::string& message) { report.warn(file, reader.line, message); }
};

std::string quoted(const std::string& shift_jis) { return "\"" + utf8_text(shift_jis) + "\""; }

bool has_option_block(const std::string& dos_path) {
    PieceReader reader(dos_path);
    char piece[line_piece_size];
    while (reader.next(piece, sizeof piece))
        if (is_whole_line(piece, "^DEF_START") || starts_with(piece, "^DEF_FILE=")) return true;
    return false;
}

// Free lines and the option block, up to the configuration section.
void pass_over_front(Section& s, bool is_option_file) {
    char piece[line_piece_size];
    bool in_block = false;
    while (s.reader.next(piece, sizeof piece)) {
        if (in_block) {
            if (is_whole_line(piece, "^DEF_END")) return;
            continue;
        }
        if (is_whole_line(piece, "^DEF_START")) {
            if (!is_option_file)
                s.warn("this option block is passed over: the options come from the option file (the program's own "
                       ".DAT or its ^DEF_FILE= target)");
            in_block = true;
            continue;
        }
        if (starts_with(piece, "^DEF_FILE=")) return;
        if (piece[0] == '*' && !s.reader.continued)
            s.warn("a \"*\" line before the option block is a free line: the reader skips it, it is no configuration");
    }
}

void check_header(Section& s, const char* piece) {
    s.part = Part::config;
    const std::string name = without_line_end(piece + 1);
    if (std::strstr(piece, "*End of File") != nullptr) {
        s.end_of_file = true;
        return;
    }
    std::string lower = name;
    for (char& c : lower) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    if (lower.find("end of file") != std::string::npos) {
        s.warn(quoted(piece[0] + name) + " is a configuration, not the end: the marker is \"*End of File\", "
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
        s.warn("a \":\" ends the password: the password is " + quoted(password) + " and the user name " +
               quoted(user));
    else if (user.size() > field_text)
        s.warn("the user name is " + std::to_string(user.size()) + " characters; only the first 18 count");
}

void check_drive(Section& s, const char* piece) {
    char letter = piece[1];
    if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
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
    const char* longest = std::strlen(paths.option_path) > std::strlen(paths.definition_path) ? paths.option_path
                                                                                             : paths.definition_path;
    char command[128];
    if (!expand_edit_template(piece + std::strlen("^EDIT="), "99999", longest, command, sizeof command))
        s.warn("the ^EDIT= command expanded with the file name " + quoted(longest) +
               " is over 127 characters: the editor is not started");
}

// The free space of the description: rows R - 8 to R - 2 of the menu.
constexpr int description_rows = 7;

void check_description(Section& s) {
    std::string text;  // as the reader builds it
    const long start = s.reader.line;
    char piece[block_piece_size];
    while (s.reader.next(piece, sizeof piece)) {
        if (s.reader.continued) continue;
        if (piece[0] == ';') continue;
        if (starts_with(piece, "<<<")) break;
        if (piece[0] == '*') s.warn("a \"*\" line inside a description block is description text, not a configuration");
        text += piece;
    }
    if (text.size() > description_limit) {
        s.report.warn(s.file, start,
                      "the description is " + std::to_string(text.size()) + " characters; it is cut at 559");
        text.resize(description_limit);
    }
    int rows = 0;
    for (std::size_t at = 0; at < text.size(); ++rows) {
        const std::size_t end = text.find('\n', at);
        at = end == std::string::npos ? text.size() : end + 1;
    }
    if (rows > description_rows)
        s.report.warn(s.file, start,
                      "the description has " + std::to_string(rows) + " lines; the free space shows the first 7");
}

void check_long_piece(Section& s, const char* piece, std::size_t limit) {
    if (!s.reader.cut) return;
    s.warn("the line is longer than " + std::to_string(limit) +
           " characters: the rest is read as a line of its own (and may mean something else)");
}

void check_line(Section& s, const char* piece) {
    if (piece[0] == ';') return;
    if (starts_with(piece, "^EDIT=")) check_edit_line(s, piece);
    else if (starts_with(piece, "^FUNC=")) check_function_line(s, piece);
    else if (piece[0] == '*') check_header(s, piece);
    if (s.part == Part::none || s.end_of_file) return;
    if (piece[0] == '$') check_protection(s, piece);
    if (piece[0] == '&') check_drive(s, piece);
    if (s.part == Part::config || s.part == Part::autoexec) {
        if (piece[0] == '@') check_at_line(s, piece);
        else if (s.part == Part::config && piece[0] == '#') {
            s.part = Part::autoexec;
            if (piece[1] == '@') check_at_line(s, piece + 1);
        } else if (s.part == Part::autoexec && (piece[0] == '&' || piece[0] == '$'))
            s.part = Part::after;
    }
    if (starts_with(piece, ">>>")) {
        if (s.part == Part::autoexec) s.part = Part::after;
        check_description(s);
    }
}

}  // namespace

void check_definition_file(const std::string& dos_path, bool is_option_file, CheckReport& report) {
    Section s(dos_path, report);
    if (!s.reader.file) return;
    if (has_option_block(dos_path)) pass_over_front(s, is_option_file);
    char piece[line_piece_size];
    while (s.reader.next(piece, sizeof piece)) {
        if (s.reader.cut) check_long_piece(s, piece, line_piece_size - 1);
        if (s.reader.continued) {
            // The rest of a long line: classified on its own by the reader.
            if (piece[0] == '*' || piece[0] == '$' || piece[0] == '&' || piece[0] == '#' || piece[0] == '@')
                s.warn("the rest of the long line begins with \"" + std::string(1, piece[0]) +
                       "\" and counts as such a line");
            else
                continue;
        }
        check_line(s, piece);
        s.last_line = s.reader.line;
    }
    if (!s.end_of_file)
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
