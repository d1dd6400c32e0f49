// The option-block search: "^DEF_FILE=" chains, blanks after the markers,
// a missing "^DEF_END"; each option line goes to the table of line traps.
#include <cstring>
#include <set>

#include "common/bounded_text.h"
#include "common/shift_jis.h"
#include "common/text.h"
#include "control/options.h"
#include "host/check.h"
#include "host/check_pieces.h"
#include "host/check_traps.h"
#include "host/host_session.h"

namespace {

// Gives true for a marker followed by nothing but blanks, such as "^DEF_END  ". The exact marker
// is turned away first, since that one does its work, and so is "^DEF_ENDX", where the loop meets
// a character that is no blank.
bool is_marker_with_blanks(const char* piece, const char* marker) {
    if (!starts_with(piece, marker) || is_whole_line(piece, marker)) return false;
    for (const char* p = piece + std::strlen(marker); *p && *p != '\n'; ++p)
        if (*p != ' ' && *p != '\t' && *p != '\r') return false;
    return true;
}

// Reads the option block from the open file; false when "^DEF_END" never came.
bool check_block(const std::string& file, PieceReader& reader, CheckReport& report) {
    char piece[line_piece_size];
    while (reader.next(piece, sizeof piece)) {
        if (reader.continued) continue;  // the rest of a long line: reported with the definition file
        if (is_whole_line(piece, "^DEF_END")) return true;
        // Only a warning: the loop goes on, so this line and those after it are still tested as
        // option lines.
        if (is_marker_with_blanks(piece, "^DEF_END"))
            report.warn(file, reader.line,
                        "blanks after ^DEF_END: it does not end the option block; the lines after it are read as "
                        "options");
        if (piece[0] == ';') continue;
        // The slot is -1 because an option line belongs to no configuration.
        check_line_traps(file, reader.line, {piece, option_block, -1}, report);
    }
    return false;
}

}  // namespace

// Each turn of the loop opens one file. The first marker found decides: ^DEF_START reads the block
// and ends the search, ^DEF_FILE= names the file for the next turn.
void check_option_file(const std::string& dos_path, CheckReport& report) {
    std::string file = dos_path;
    std::set<std::string> visited;
    std::string referrer;
    long referrer_line = 0;
    for (;;) {
        std::string identity = host_path_of(file.c_str());
        if (identity.empty()) identity = file;
        // insert gives false for a file already visited. For A to B to A the warning stands at the
        // line in B, and the return keeps the loop from running for ever.
        if (!visited.insert(identity).second) {
            report.warn(referrer, referrer_line,
                        "^DEF_FILE= leads back to " + utf8_text(file) + ": the chain loops, no options are read");
            return;
        }
        PieceReader reader(file);
        if (!reader.file) {
            // The first file has no referrer, so if it does not open nothing is reported.
            if (!referrer.empty())
                report.warn(referrer, referrer_line,
                            "^DEF_FILE= names " + utf8_text(file) + ", which does not open: no options from a file");
            return;
        }
        char piece[line_piece_size];
        bool redirected = false;
        while (reader.next(piece, sizeof piece)) {
            if (is_whole_line(piece, "^DEF_START")) {
                // Kept now, because check_block moves reader.line on to the end of the file.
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
                // The referrer must be taken before file is overwritten with the target's name.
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
