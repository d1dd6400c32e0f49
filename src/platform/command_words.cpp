// Command lines for the host: MS-DOS words that name files on mapped drives
// become quoted host paths (the rules are in command_words.h).
#include "platform/command_words.h"

#include <cstring>

#include "common/shift_jis.h"
#include "platform/dos_paths.h"
#include "platform/host_copies.h"
#include "platform/machine.h"
#include "platform/program_lookup.h"

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// True when no character of the word is one of forbidden or a control
// character (the second byte of a Shift-JIS character is not looked at; a
// lead byte without one stands alone).
bool has_none_of(const std::string& word, const char* forbidden) {
    for (const char* p = word.c_str(); *p != '\0'; p = next_character(p)) {
        const unsigned char c = static_cast<unsigned char>(*p);
        if (c < ' ' || std::strchr(forbidden, c)) return false;
    }
    return true;
}

// A word with a drive may hold every character of an MS-DOS name ("$", "'",
// "(" ...), as it can mean nothing else; one without must hold no shell
// syntax at all and be no option or host path.
bool is_drive_word(const std::string& word) { return has_none_of(word, "\"*+,;<=>?[]|&"); }
bool is_plain_word(const std::string& word) {
    return !word.empty() && !std::strchr("-+/", word[0]) && has_none_of(word, "'\"`$;|&<>(){}[]*?!#~=");
}

// "X:" at the start of the word, X a mapped drive, and no further ":".
bool has_mapped_drive(const std::string& word) {
    if (word.size() < 2 || word[1] != ':' || word.find(':', 2) != std::string::npos) return false;
    int drive = dos_path_drive(word.c_str());
    return drive >= 0 && !machine.drives.root[drive].empty();
}

bool is_ascii_alphanumeric(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// The host path the word stands for, by the rules at the top of the header.
bool word_host_path(const std::string& word, std::string& host) {
    ResolvedPath resolved;
    if (has_mapped_drive(word) && is_drive_word(word) && host_copy_of(word, true, host)) return true;
    if (!has_mapped_drive(word) && is_plain_word(word) && host_copy_of(word, false, host)) return true;
    if (has_mapped_drive(word)) {
        if (!is_drive_word(word) || !resolve_dos_path(word.c_str(), true, resolved)) return false;
    } else {
        if (!is_plain_word(word)) return false;
        if (!resolve_dos_path(word.c_str(), false, resolved)) return false;
        bool bare = find_character(word.c_str(), "\\/") == nullptr;
        if (bare && !is_regular_file(resolved.host)) return false;
    }
    host = resolved.host;
    return true;
}

}  // namespace

std::string cut_at_first_line_end(const char* text) {
    std::string line = text ? text : "";
    return line.substr(0, line.find_first_of("\r\n"));
}

std::string shell_quoted(const std::string& word) {
    bool plain = !word.empty();
    for (char c : word)
        if (!is_ascii_alphanumeric(c) && !std::strchr("/._-+,:@%=", c)) plain = false;
    if (plain) return word;
    std::string quoted = "'";
    for (char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

namespace {

// A program word: a path (host or drive) names its program found whatever
// the case of the host's names.
bool program_host_path(const std::string& word, std::string& host) {
    return find_character(word.c_str(), "/\\:") != nullptr && find_program(word, host);
}

// The line cut at its first line end first, then each word quoted as it is
// translated: a host path that holds a line end stays one word.
std::string translate_words(const char* command_line, bool program_first) {
    const std::string line = cut_at_first_line_end(command_line);
    std::string out;
    std::size_t i = 0;
    bool first = true;
    while (i < line.size()) {
        if (is_blank(line[i])) {
            out += line[i++];
            continue;
        }
        std::size_t end = i;
        while (end < line.size() && !is_blank(line[end])) ++end;
        const std::string word = line.substr(i, end - i);
        std::string host;
        const bool found = first && program_first ? program_host_path(word, host) : word_host_path(word, host);
        out += found ? shell_quoted(host) : word;
        first = false;
        i = end;
    }
    return out;
}

}  // namespace

std::string translate_command_line(const char* command_line) { return translate_words(command_line, false); }

std::string translate_program_line(const char* command_line) { return translate_words(command_line, true); }
