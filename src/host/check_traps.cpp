// The table of line traps and their tests. A test gives the finding's
// message, or "" when the line is as its writer meant it.
#include "host/check_traps.h"

#include <cstring>

#include "common/bounded_text.h"
#include "common/shift_jis.h"
#include "common/text.h"
#include "control/options.h"
#include "host/check_pieces.h"
#include "host/host_session.h"
#include "host/slot_names.h"
#include "platform/dos_files.h"
#include "platform/machine.h"
#include "state/program_state.h"
#include "tools/template_expansion.h"

namespace {

// Longer fields are reported as cut, not as refused.
constexpr std::size_t field_text = 18;  // password and user name, besides the line end
constexpr std::size_t load_name_limit = 49;
constexpr std::size_t label_limit = 6;

std::string quoted(const std::string& shift_jis) { return "\"" + utf8_text(shift_jis) + "\""; }
std::string letter_text(char letter) { return std::string(1, letter); }
// Slot 0 is A. The slot must not be negative: -1 would give "@", so tests that can meet a line
// without a configuration check for it first.
std::string slot_letter(int slot) { return letter_text(static_cast<char>('A' + slot)); }
std::string shown(const char* piece) { return quoted(without_line_end(piece)); }

// ---- Option-block lines, as the option reader normalises them.

constexpr const char option_letters[] = "DRTPMCWESAUZKLOBFN";
// The letters that take a value. The remaining ones, K L O B F N, take the word ON or OFF and are
// tested by switch_word.
constexpr const char value_letters[] = "DRTPMCWESAUZ";

struct OptionLine {
    char compact[line_piece_size + 2] = {};
    char letter = 0;
    const char* value = "";
    bool shaped = false;  // a lead character and a known letter: the line sets an option
};

// Brings a line into the form the option tests share: upper case and compacted, so "/t 30" becomes
// "/T30" with letter T and value "30". The tests then judge what the option reader would see, not
// what was typed.
OptionLine option_line(const char* piece) {
    OptionLine o;
    copy_text(o.compact, piece);
    upper_case_text(o.compact);
    compact_option_line(o.compact);
    // With fewer than two characters the letter stays 0 and shaped stays false; the tests take
    // this as "no option here". It also keeps the zero byte out of the strchr calls below, which
    // would find it at the end of the list.
    if (o.compact[0] == '\0' || o.compact[1] == '\0') return o;
    o.letter = o.compact[1];
    o.value = o.compact + 2;
    const bool lead_is_letter = std::strchr(option_letters, o.compact[0]) != nullptr && o.compact[0] >= 'A';
    // Any lead character other than an option letter will do, not just "/". "T30" is not shaped:
    // its lead is T and its letter would be "3".
    o.shaped = !lead_is_letter && std::strchr(option_letters, o.letter) != nullptr;
    return o;
}

// The test for 0 is needed because strchr finds the terminating zero of the list and would call it
// a value letter.
bool is_value_letter(char letter) { return letter != 0 && std::strchr(value_letters, letter) != nullptr; }

// Reports a line compacted to a single character, such as "/". An empty line is left alone.
std::string no_letter(const TrapLine& l) {
    const OptionLine o = option_line(l.piece);
    return o.compact[0] != '\0' && o.compact[1] == '\0'
               ? "option line " + shown(l.piece) + " gives no option letter: it has no effect"
               : "";
}

// Reports a line that begins with an option letter itself. "T 30" is compacted to "T30", T is
// passed over as the lead character, and "3" is taken for the letter.
std::string no_slash(const TrapLine& l) {
    const OptionLine o = option_line(l.piece);
    if (o.letter == 0 || o.compact[0] < 'A' || o.compact[0] > 'Z' ||
        std::strchr(option_letters, o.compact[0]) == nullptr)
        return "";
    return "option line " + shown(l.piece) +
           " has no \"/\" in front: its first character is not read, so the option letter is \"" +
           letter_text(o.letter) + "\"; write /" + utf8_text(without_line_end(l.piece));
}

// Lines that begin with an option letter are left to no_slash, so that "T30" is not also reported
// for the unknown letter "3". "/X1" is reported here.
std::string unknown_letter(const TrapLine& l) {
    const OptionLine o = option_line(l.piece);
    const bool lead_is_letter = o.compact[0] >= 'A' && o.compact[0] <= 'Z' && std::strchr(option_letters, o.compact[0]);
    if (o.letter == 0 || lead_is_letter || std::strchr(option_letters, o.letter) != nullptr) return "";
    return "unknown option letter \"" + utf8_text(letter_text(o.letter)) + "\": the line has no effect";
}

// For "/T=30" the value is "=30", and the advice is "/T 30". The other value tests pass over a
// value that begins with "=", so this is the one finding such a line gets from them.
std::string equals_in_value(const TrapLine& l) {
    const OptionLine o = option_line(l.piece);
    if (!o.shaped || !is_value_letter(o.letter) || o.value[0] != '=') return "";
    return "\"=\" after the letter in the option block becomes part of the value" +
           std::string(o.letter == 'T' || o.letter == 'U' ? ", which reads as 0" : "") + "; write /" +
           letter_text(o.letter) + " " + utf8_text(o.value + 1);
}

// Blanks between the words of a value are dropped: "/E echo bye" gives ECHOBYE.
std::string blanks_in_value(const TrapLine& l) {
    const OptionLine o = option_line(l.piece);
    if (!o.shaped || !is_value_letter(o.letter) || o.value[0] == '=') return "";
    // The blanks are gone from the compacted text, so the written value has to be found again in
    // the piece itself.
    std::string text = without_line_end(l.piece);
    // A comment after ";" is cut off first, or its blanks would count as blanks in the value.
    // Without a ";" the whole text stays.
    text = text.substr(0, text.find(';'));
    // Starts at 1 to pass over the lead character. The piece is not in upper case, so the loop
    // after this accepts the letter in either case. In "/E echo bye" it stops at 1, the value runs
    // from 3 to 10, and the blank at 7 gives the finding.
    std::size_t at = 1;
    while (at < text.size() && text[at] != o.letter && text[at] != static_cast<char>(o.letter + 'a' - 'A')) ++at;
    std::size_t first = text.find_first_not_of(" \t", at + 1);
    std::size_t last = text.find_last_not_of(" \t\r");
    // first lies behind last when only a carriage return follows the letter: it is no blank for
    // the first search but is skipped by the second.
    if (first == std::string::npos || last == std::string::npos || first > last) return "";
    const std::string written = text.substr(first, last - first + 1);
    if (written.find_first_of(" \t") == std::string::npos) return "";
    return "blanks are dropped from option-block values: " + quoted(written) + " becomes " + quoted(o.value) +
           "; give such a value on the command line (/" + letter_text(o.letter) + "=\"...\")";
}

// Tests the first character of the value against the option's range. An empty value is reported
// too, because its zero byte lies below every range.
std::string digit_out_of_range(const TrapLine& l) {
    const OptionLine o = option_line(l.piece);
    if (!o.shaped || o.value[0] == '=') return "";
    // The two characters are the lowest and highest digit: 0 to 2 for P and S, 1 to 7 for M, C and
    // A. Other letters have no range here and are passed over.
    const char* range = o.letter == 'P' || o.letter == 'S' ? "02" : std::strchr("MCA", o.letter) ? "17" : nullptr;
    if (range == nullptr || (o.value[0] >= range[0] && o.value[0] <= range[1])) return "";
    return "/" + letter_text(o.letter) + " takes one digit " + letter_text(range[0]) + " to " + letter_text(range[1]) +
           "; \"" + utf8_text(o.value) + "\" is out of range";
}

// The single-digit options read their first character only.
std::string extra_digits(const TrapLine& l) {
    // Works beside digit_out_of_range, so one line can get both findings: "/M 85" is out of range
    // with 8 and also has a digit too many.
    const OptionLine o = option_line(l.piece);
    if (!o.shaped || std::strchr("PMCSA", o.letter) == nullptr || o.value[0] == '=' || std::strlen(o.value) < 2)
        return "";
    return "/" + letter_text(o.letter) + " reads only the first character of its value: \"" + utf8_text(o.value) +
           "\" gives " + letter_text(o.value[0]);
}

// The numbers read their leading digits only: "/T 1.5" is 1.
std::string number_with_more(const TrapLine& l) {
    // Steps over one sign and the digits, then looks at what stopped it. "-5" runs to the end and
    // is fine; a value that begins with neither a sign nor a digit is not reported here.
    const OptionLine o = option_line(l.piece);
    if (!o.shaped || (o.letter != 'T' && o.letter != 'U') || o.value[0] == '=') return "";
    const char* end = o.value + (o.value[0] == '-' || o.value[0] == '+' ? 1 : 0);
    while (*end >= '0' && *end <= '9') ++end;
    if (*end == '\0' || end == o.value) return "";
    return "/" + letter_text(o.letter) + " reads the digits up to the first other character: \"" + utf8_text(o.value) +
           "\" gives " + std::to_string(read_decimal(o.value));
}

std::string count_down_out_of_range(const TrapLine& l) {
    const OptionLine o = option_line(l.piece);
    if (!o.shaped || o.letter != 'T' || o.value[0] == '=') return "";
    // The count is held in 16 bits, so large numbers wrap: 40000 becomes -25536 and is reported as
    // negative. The test for a negative number therefore has to look at the narrowed value.
    const auto seconds = static_cast<std::int16_t>(read_decimal(o.value));
    if (seconds < 0)
        return "/T " + utf8_text(o.value) + " gives " + std::to_string(seconds) +
               ": the count-down chooses configuration A at once, before a key can stop it";
    // An empty value is reported as well, though 0 written out is accepted as "off".
    if (seconds > 1000 || o.value[0] == '\0')
        return "/T takes 0 (off) or 1 to 1000 seconds; \"" + utf8_text(o.value) + "\" gives " + std::to_string(seconds);
    return "";
}

// K, L and O need ON; B, F and N need OFF. The word is looked for anywhere in the value, which is
// already in upper case, so "/k on" passes.
std::string switch_word(const TrapLine& l) {
    const OptionLine o = option_line(l.piece);
    if (!o.shaped) return "";
    const bool on = std::strchr("KLO", o.letter) != nullptr, off = std::strchr("BFN", o.letter) != nullptr;
    if (on && std::strstr(o.value, "ON") == nullptr)
        return "/" + letter_text(o.letter) + " in the option block needs the word ON; this line has no effect";
    if (off && std::strstr(o.value, "OFF") == nullptr)
        return "/" + letter_text(o.letter) + " in the option block needs the word OFF; this line has no effect";
    return "";
}

// ---- Markers written in another case: the readers match them exactly.

constexpr const char* markers[] = {"^DEF_START", "^DEF_END", "^DEF_FILE=", "^EDIT=", "^RB=", "^FUNC=", "^L=", "@RUN="};

// Finds a piece that equals a marker only once it is put in upper case, such as "^def_end". An
// exact match is passed over, and a piece shorter than the marker is never compared.
std::string marker_case(const TrapLine& l) {
    for (const char* marker : markers) {
        const std::size_t length = std::strlen(marker);
        if (std::strlen(l.piece) < length || std::strncmp(l.piece, marker, length) == 0) continue;
        bool same = true;
        for (std::size_t i = 0; i < length && same; ++i) same = upper_ascii(l.piece[i]) == marker[i];
        if (same)
            return quoted(std::string(l.piece, length)) + " is not the marker " + marker +
                   ": markers are matched exactly, in upper case, so this line is no such line";
    }
    return "";
}

// ---- Lines that stand where they do something else.

std::string protection_before_headers(const TrapLine&) {
    // This test and the others that ignore their argument need not look at the line: their row in
    // the table has already matched its place and its first characters.
    return "a \"$\" line before the first configuration protects nothing: it belongs to no configuration";
}
std::string drive_before_headers(const TrapLine&) {
    return "an \"&\" line before the first configuration sets no drive: it belongs to no configuration";
}
std::string run_before_headers(const TrapLine&) {
    return "an @RUN= line before the first configuration belongs to no configuration: it has no effect";
}
std::string protection_in_config(const TrapLine& l) {
    // A "$" alone has no password behind it, so the words about the password are left out.
    return "a \"$\" line in the CONFIG part of " + slot_letter(l.slot) + " is copied into CONFIG.SYS as it stands" +
           (l.piece[1] == '\n' ? "" : ", the password in the clear") +
           "; put it after the AUTOEXEC lines (after \"#\")";
}
std::string drive_in_config(const TrapLine& l) {
    return "an \"&\" line in the CONFIG part of " + slot_letter(l.slot) +
           " is copied into CONFIG.SYS; put it after the AUTOEXEC lines (after \"#\")";
}
std::string block_in_config(const TrapLine& l) {
    return "a \">>>\" description block in the CONFIG part of " + slot_letter(l.slot) +
           " is copied into CONFIG.SYS, line by line; put it after the AUTOEXEC lines (after \"#\")";
}
std::string program_wide_line(const TrapLine& l) {
    // The row for this test matches any line that begins with "^", so the three program-wide
    // markers are picked out here; other "^" lines give no finding.
    if (!starts_with(l.piece, "^EDIT=") && !starts_with(l.piece, "^RB=") && !starts_with(l.piece, "^FUNC=")) return "";
    const bool config = l.place == config_part;
    return std::string("a program-wide line in the ") + (config ? "CONFIG" : "AUTOEXEC") + " part of " +
           slot_letter(l.slot) + " is also copied into " + (config ? "CONFIG.SYS" : "the restart batch") +
           "; put it before the first configuration";
}
// Its row matches any line, because the blanks come first. If no blank was skipped, the "#" stands
// in column 1 and is a true separator.
std::string indented_separator(const TrapLine& l) {
    const char* c = l.piece;
    while (*c == ' ' || *c == '\t') ++c;
    if (c == l.piece || *c != '#') return "";
    return "an indented \"#\" is no separator: only a \"#\" in column 1 ends the CONFIG part, so this line and the "
           "AUTOEXEC lines after it go into CONFIG.SYS";
}
std::string at_line_in_config(const TrapLine& l) {
    char upper[line_piece_size];
    copy_text(upper, l.piece);
    upper_case_text(upper);
    // @LOAD is looked for anywhere in the line and in any case, while @RUN= must stand at the
    // start exactly as written. Lines with @LOAD are tested by load_line instead.
    if (std::strstr(upper, "@LOAD") != nullptr || starts_with(l.piece, "@RUN=")) return "";
    return "an \"@\" line in the CONFIG part is dropped: only @LOAD lines count there (move it after \"#\")";
}
std::string after_end_of_file(const TrapLine& l) {
    // The slot is -1 when the file had no header before its end line; there is then no
    // configuration to act on.
    if (l.slot < 0) return "";
    return shown(l.piece) + " stands after \"*End of File\" and still acts on configuration " + slot_letter(l.slot) +
           " (the last one); put it with that configuration";
}
std::string star_in_description(const TrapLine&) {
    return "a \"*\" line inside a description block is description text, not a configuration";
}
std::string line_number_line(const TrapLine& l) {
    // Lines after the end marker and lines before the first header are passed over; the latter
    // also have no slot to name.
    if (l.slot < 0 || l.place == after_end) return "";
    const std::string number = std::to_string(read_decimal(l.piece + 3));
    // With the flag clear the number simply takes effect; with it set, the finding has to tell
    // both cases.
    if ((settings.file_flags & write_fast_start) == 0)
        return "^L= sets the line number of " + slot_letter(l.slot) + " to " + number +
               " (with /F OFF it is honoured): the editor opens that line, not the header's";
    return "^L= belongs in the fast-start file: here it is passed over while VEMRO.FST is written, and with /F OFF "
           "it moves the line of " +
           slot_letter(l.slot) + " to " + number;
}

// ---- Protection, drive, @LOAD, ^FUNC= and ^EDIT= lines.

std::string protection_text(const char* piece) { return without_line_end(piece + (piece[1] == '$' ? 2 : 1)); }

// The password runs up to the first ":" or, without one, to the end of the line. "$secret:bob"
// gives "secret", 6 characters.
std::string password_length(const TrapLine& l) {
    const std::string text = protection_text(l.piece);
    const std::string password = text.substr(0, text.find(':'));
    return password.size() > field_text
               ? "the password is " + std::to_string(password.size()) + " characters; only the first 18 count"
               : "";
}
std::string user_name_field(const TrapLine& l) {
    const std::string text = protection_text(l.piece);
    const std::size_t colon = text.find(':');
    if (colon == std::string::npos) return "";
    const std::string user = text.substr(colon + 1);
    // In "$a:b:c" the password is "a" and the user name "b:c". This finding is given in place of
    // the length, as a test returns only one message.
    if (user.find(':') != std::string::npos)
        return "a \":\" ends the password: the password is " + quoted(text.substr(0, colon)) + " and the user name " +
               quoted(user);
    return user.size() > field_text
               ? "the user name is " + std::to_string(user.size()) + " characters; only the first 18 count"
               : "";
}

// The three tests build on each other: a letter from A to Z, then a mapped drive, then IO.SYS on
// it. The first that fails gives the finding.
std::string drive_line(const TrapLine& l) {
    const char letter = upper_ascii(l.piece[1]);
    // Must come before root is read: it keeps the index letter - 'A' within 0 to 25.
    if (letter < 'A' || letter > 'Z')
        return "the \"&\" line names no drive letter: the boot-drive check fails for this configuration";
    const std::string drive(1, letter);
    if (machine.drives.root[letter - 'A'].empty())
        return "drive " + drive + ": is not mapped (VEMRO_DRIVES): the boot-drive check stops this configuration";
    if (!dos_file_exists((drive + ":\\IO.SYS").c_str()))
        return "drive " + drive + ": (" + machine.drives.root[letter - 'A'] +
               ") has no IO.SYS: the boot-drive check stops this configuration";
    return "";
}

// An "@LOAD" line as the writer takes it: the name from the first letter,
// digit or Japanese character after "=".
std::string load_line(const TrapLine& l) {
    char line[line_piece_size];
    // A separator line may carry the command itself, as "#@LOAD=..."; its "#" is dropped so that
    // both forms are read alike.
    copy_text(line, l.piece[0] == '#' ? l.piece + 1 : l.piece);
    upper_case_text(line);
    // The rows for this test match any "@" line, so those without @LOAD leave here without a
    // finding.
    if (std::strstr(line, "@LOAD") == nullptr) return "";
    // Cut before the name is taken, so that the line end becomes no part of the file name or its
    // length.
    cut_at_line_end(line);
    const char* name = std::strchr(line, '=');
    auto starts_name = [](char c) {
        // Small letters need no range, since the line is already in upper case. The cast is needed
        // where char is signed: bytes from 0x80 up would be negative and fail the comparison.
        return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || static_cast<unsigned char>(c) >= 0x80;
    };
    while (name && *name && !starts_name(*name)) ++name;
    if (!name || *name == '\0')
        return "the @LOAD line names no file (\"=\" and a name are needed): the switch ends with fatal error 55";
    const std::string file = name;
    // Tested before the file is opened, because a name over the limit ends in the same error even
    // if the file exists.
    if (file.size() > load_name_limit)
        return "the @LOAD name is " + std::to_string(file.size()) +
               " characters; a name over 49 is not opened: the switch ends with fatal error 55";
    // Used only in the message, to show where the name leads on the host; it is left out when
    // empty.
    const std::string host = host_path_of(file.c_str());
    DosFile* input = dos_open_read(file.c_str());
    if (input == nullptr)
        return "the @LOAD file " + quoted(file) + (host.empty() ? "" : " (" + host + ")") +
               " does not open: the switch ends with fatal error 55";
    // Overwritten with each piece, so that after the loop it holds the end of the file. An empty
    // file leaves it empty and gives no finding.
    std::string last;
    char text[256];
    while (dos_read_line(input, text)) last = text;
    static_cast<void>(dos_close(input));
    if (last.empty() || last.back() == '\n') return "";
    return "the @LOAD file " + quoted(file) + " does not end with a line end: its last line " + quoted(last) +
           " and the line written after it join into one";
}

// Reads the label between the quotation marks and what follows it. The checks go from left to
// right and the first failure is returned, so a label that is too long hides a missing command.
std::string function_line(const TrapLine& l) {
    const char* text = l.piece + std::strlen("^FUNC=");
    if (*text != '"') return "^FUNC= needs the label in quotation marks: ^FUNC=\"LABEL\" COMMAND";
    const char* close = std::strchr(text + 1, '"');
    if (!close) return "^FUNC= has no closing quotation mark after its label: no command is set";
    // For ^FUNC="CLEAR" CLS the closing mark is 6 places after the opening one, which makes a
    // label of 5.
    const std::size_t label = static_cast<std::size_t>(close - text - 1);
    if (label > label_limit)
        return "the ^FUNC= label is " + std::to_string(label) + " characters; the f5 key shows the first 6";
    // close[1] is the character between label and command, close[2] the first of the command. The
    // order matters: when the line ends at close[1], close[2] is not looked at.
    if (is_line_end(close[1]) || is_line_end(close[2])) return "^FUNC= gives no command after its label";
    return "";
}

std::string edit_line(const TrapLine& l) {
    // The expansion is tried with the longer of the two paths and a line number of five digits, so
    // a command that fits here also fits with the shorter path.
    const char* longest =
        std::strlen(paths.option_path) > std::strlen(paths.definition_path) ? paths.option_path : paths.definition_path;
    char command[128];
    if (expand_edit_template(l.piece + std::strlen("^EDIT="), "99999", longest, command, sizeof command)) return "";
    return "the ^EDIT= command expanded with the file name " + quoted(longest) +
           " is over 127 characters: the editor is not started";
}

// ---- Headers.

std::string end_of_file_misspelt(const TrapLine& l) {
    // The exact marker never comes here, as it is not read as a header. The words are searched for
    // in any case and at any position, so "*END OF FILE" and "* End of file" are both reported.
    std::string lower = without_line_end(l.piece);
    for (char& c : lower) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return lower.find("end of file") != std::string::npos
               ? shown(l.piece) + " is a configuration, not the end: the marker is \"*End of File\", exactly so"
               : "";
}
std::string blank_name(const TrapLine& l) {
    const std::string name = without_line_end(l.piece + 1);
    // An empty name is no mistake: a lone "*" makes a slot that cannot be chosen. One blank after
    // it is enough to make the slot selectable, and that is reported.
    if (name.empty() || name.find_first_not_of(" \t") != std::string::npos) return "";
    return "the header holds only blanks: slot " + slot_letter(l.slot) +
           " is listed without a name but can be chosen (a \"*\" alone gives a slot that cannot)";
}
std::string too_many(const TrapLine& l) {
    // Tests for equality, so that only the 27th header (slot 26, counted from 0) gives the finding
    // and not each one after it.
    return l.slot == slot_total ? "more than 26 configurations: this one and those after it are not listed" : "";
}
std::string name_too_wide(const TrapLine& l) {
    // Headers past the last slot are not listed, so they have no width to test; too_many has
    // spoken of them.
    if (l.slot >= slot_total) return "";
    const SlotName name = fit_slot_name(l.slot, without_line_end(l.piece + 1));
    // Equal sizes mean that nothing was cut from the name to fit it into its slot.
    if (name.shown.size() == name.name.size()) return "";
    std::string message = "the name is " + std::to_string(name.columns) + " columns wide; slot " + slot_letter(l.slot) +
                          " shows " + std::to_string(name.shown.size());
    // runs_over holds the letters of the slots drawn over: one character gives "slot", more give
    // "slots".
    if (!name.runs_over.empty())
        message += ", and the menu draws the rest over slot" + std::string(name.runs_over.size() > 1 ? "s " : " ") +
                   name.runs_over + " (where their own names do not cover it)";
    return message;
}

// places is a set of bits, so one row can serve several places. begins is compared as written,
// without regard to blanks or case; a test that must see indented lines needs "" here and its own
// check.
struct LineTrap {
    unsigned places;
    const char* begins;  // "" for any line
    std::string (*finding)(const TrapLine&);
};

// One row per trap, in the order the findings of one line are given.
constexpr LineTrap line_traps[] = {
    {option_block, "", no_letter},
    {option_block, "", no_slash},
    {option_block, "", unknown_letter},
    {option_block, "", equals_in_value},
    {option_block, "", blanks_in_value},
    {option_block, "", digit_out_of_range},
    {option_block, "", extra_digits},
    {option_block, "", number_with_more},
    {option_block, "", count_down_out_of_range},
    {option_block, "", switch_word},
    {option_block | in_section, "", marker_case},
    {header_line, "*", end_of_file_misspelt},
    {header_line, "*", blank_name},
    {header_line, "*", too_many},
    {header_line, "*", name_too_wide},
    {before_headers, "$", protection_before_headers},
    {before_headers, "&", drive_before_headers},
    {before_headers, "@RUN=", run_before_headers},
    {after_end, "$", after_end_of_file},
    {after_end, "&", after_end_of_file},
    {after_end, "@RUN=", after_end_of_file},
    {config_part, "$", protection_in_config},
    {config_part, "&", drive_in_config},
    {config_part, ">>>", block_in_config},
    {config_part | autoexec_part, "^", program_wide_line},
    {config_part, "", indented_separator},
    {config_part, "@", at_line_in_config},
    {config_part | autoexec_part, "@", load_line},
    {config_part, "#@", load_line},
    {description, "*", star_in_description},
    {in_configuration, "$", password_length},
    {in_configuration, "$", user_name_field},
    {in_configuration, "&", drive_line},
    {in_section, "^L=", line_number_line},
    {in_section, "^FUNC=", function_line},
    {in_section, "^EDIT=", edit_line},
};

}  // namespace

// Runs through the whole table without stopping at the first finding, so one line can give
// several, in the order of the rows. "/M 85" in the option block gets the one from
// digit_out_of_range, then the one from extra_digits.
void check_line_traps(const std::string& file, long line, const TrapLine& trap_line, CheckReport& report) {
    for (const LineTrap& trap : line_traps) {
        // Tests rely on this filter: several step over the marker, as function_line does with
        // "^FUNC=", without checking that it is there. A new row needs a prefix at least as long
        // as what its test skips.
        if ((trap.places & trap_line.place) == 0 || !starts_with(trap_line.piece, trap.begins)) continue;
        const std::string message = trap.finding(trap_line);
        // An empty message means that the test found nothing to report.
        if (!message.empty()) report.warn(file, line, message);
    }
}
