// The option-block traps: the search for the block through "^DEF_FILE="
// chains, blanks after the markers, a missing "^DEF_END", and the option
// lines that do something else than they seem to.
#include <cstring>
#include <set>

#include "common/bounded_text.h"
#include "common/shift_jis.h"
#include "common/text.h"
#include "control/options.h"
#include "host/check.h"
#include "host/check_pieces.h"
#include "host/host_session.h"

namespace {

constexpr const char value_letters[] = "DRTPMCWESAUZ";
constexpr const char on_letters[] = "KLO";
constexpr const char off_letters[] = "BFN";

bool is_marker_with_blanks(const char* piece, const char* marker) {
    if (!starts_with(piece, marker) || is_whole_line(piece, marker)) return false;
    for (const char* p = piece + std::strlen(marker); *p && *p != '\n'; ++p)
        if (*p != ' ' && *p != '\t' && *p != '\r') return false;
    return true;
}

std::string letter_text(char letter) { return std::string(1, letter); }

// The range of a single-digit option, or false for other letters.
bool digit_range(char letter, char& low, char& high) {
    switch (letter) {
        case 'P': low = '0', high = '2'; return true;
        case 'S': low = '0', high = '2'; return true;
        case 'M':
        case 'C':
        case 'A': low = '1', high = '7'; return true;
        default: return false;
    }
}

void check_option_line(const std::string& file, long line, const char* piece, CheckReport& report) {
    char compact[line_piece_size + 2];
    copy_text(compact, piece);
    upper_case_text(compact);
    compact_option_line(compact);
    if (compact[0] == '\0') return;
    const std::string shown = utf8_text(without_line_end(piece));
    if (compact[1] == '\0') {
        report.warn(file, line, "option line \"" + shown + "\" gives no option letter: it has no effect");
        return;
    }
    const char letter = compact[1];
    const char* value = compact + 2;
    if (compact[0] >= 'A' && compact[0] <= 'Z' && std::strchr("DRTPMCWESAUZKLOBFN", compact[0]) != nullptr) {
        report.warn(file, line,
                    "option line \"" + shown +
                        "\" has no \"/\" in front: its first character is not read, so the "
                        "option letter is \"" +
                        letter_text(letter) + "\"; write /" + shown);
        return;
    }
    if (std::strchr(value_letters, letter) != nullptr) {
        if (value[0] == '=') {
            report.warn(file, line,
                        "\"=\" after the letter in the option block becomes part of the value" +
                            std::string(letter == 'T' || letter == 'U' ? ", which reads as 0" : "") + "; write /" +
                            letter_text(letter) + " " + utf8_text(value + 1));
            return;
        }
        char low, high;
        if (digit_range(letter, low, high) && (value[0] < low || value[0] > high))
            report.warn(file, line,
                        "/" + letter_text(letter) + " takes one digit " + letter_text(low) + " to " +
                            letter_text(high) + "; \"" + utf8_text(value) + "\" is out of range");
        if (letter == 'T') {
            const auto seconds = static_cast<std::int16_t>(read_decimal(value));
            if (seconds < 0 || seconds > 1000 || value[0] == '\0')
                report.warn(file, line,
                            "/T takes 0 (off) or 1 to 1000 seconds; \"" + utf8_text(value) + "\" gives " +
                                std::to_string(seconds));
        }
        return;
    }
    if (std::strchr(on_letters, letter) != nullptr) {
        if (std::strstr(value, "ON") == nullptr)
            report.warn(file, line,
                        "/" + letter_text(letter) + " in the option block needs the word ON; this line has no effect");
        return;
    }
    if (std::strchr(off_letters, letter) != nullptr) {
        if (std::strstr(value, "OFF") == nullptr)
            report.warn(file, line,
                        "/" + letter_text(letter) + " in the option block needs the word OFF; this line has no effect");
        return;
    }
    report.warn(file, line, "unknown option letter \"" + utf8_text(letter_text(letter)) + "\": the line has no effect");
}

// Reads the option block from the open file; false when "^DEF_END" never came.
bool check_block(const std::string& file, PieceReader& reader, CheckReport& report) {
    char piece[line_piece_size];
    while (reader.next(piece, sizeof piece)) {
        if (reader.continued) continue;  // the rest of a long line: reported with the definition file
        if (is_whole_line(piece, "^DEF_END")) return true;
        if (is_marker_with_blanks(piece, "^DEF_END"))
            report.warn(file, reader.line,
                        "blanks after ^DEF_END: it does not end the option block; the lines after it are read as "
                        "options");
        if (piece[0] == ';') continue;
        check_option_line(file, reader.line, piece, report);
    }
    return false;
}

}  // namespace

void check_option_file(const std::string& dos_path, CheckReport& report) {
    std::string file = dos_path;
    std::set<std::string> visited;
    std::string referrer;
    long referrer_line = 0;
    for (;;) {
        std::string identity = host_path_of(file.c_str());
        if (identity.empty()) identity = file;
        if (!visited.insert(identity).second) {
            report.warn(referrer, referrer_line,
                        "^DEF_FILE= leads back to " + utf8_text(file) + ": the chain loops, no options are read");
            return;
        }
        PieceReader reader(file);
        if (!reader.file) {
            if (!referrer.empty())
                report.warn(referrer, referrer_line,
                            "^DEF_FILE= names " + utf8_text(file) + ", which does not open: no options from a file");
            return;
        }
        char piece[line_piece_size];
        bool redirected = false;
        while (reader.next(piece, sizeof piece)) {
            if (is_whole_line(piece, "^DEF_START")) {
                const long start = reader.line;
                if (!check_block(file, reader, report))
                    report.warn(file, start,
                                "^DEF_START without ^DEF_END: every line to the end of the file is an option line");
                return;
            }
            if (is_marker_with_blanks(piece, "^DEF_START"))
                report.warn(file, reader.line,
                            "blanks after ^DEF_START: this is no option block; its options are not read");
            if (starts_with(piece, "^DEF_FILE=")) {
                char target[line_piece_size];
                copy_text(target, piece);
                compact_option_line(target);
                referrer = file;
                referrer_line = reader.line;
                file = target + std::strlen("^DEF_FILE=");
                redirected = true;
                break;
            }
        }
        if (!redirected) return;
    }
}
