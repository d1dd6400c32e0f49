// --list: the configurations with the names their headers hold, and the
// options in force with the source of each: the default, the option block's
// line that set it, or the command line.
#include <cstdio>
#include <string>

#include "control/options.h"
#include "deffile/definition_reader.h"
#include "host/check_pieces.h"
#include "host/host_options.h"
#include "host/host_session.h"
#include "host/slot_names.h"
#include "platform/dos_files.h"
#include "platform/machine.h"
#include "state/program_state.h"

namespace {

// The codes combine like two bits, 1 for a name and 2 for a password, so 3 asks for both. A code
// outside 0 to 3 prints as "?".
const char* protection_kind(const SystemEntry& entry) {
    switch (entry.access_kind) {
        case 0: return "none";
        case 1: return "name";
        case 2: return "password";
        case 3: return "name and password";
        default: return "?";
    }
}

struct OptionView {
    char letter;
    const char* meaning;
};

// The order here is the order of printing. Each letter must be a capital A to Z, because source_of
// indexes by letter - 'A', and needs a case in option_value, or its value prints empty.
constexpr OptionView option_views[] = {
    {'D', "data directory"},  {'R', "rebooter"},          {'T', "count-down seconds"}, {'L', "log"},
    {'P', "password mode"},   {'M', "mark colour"},       {'C', "cursor colour"},      {'W', "alarm program"},
    {'E', "end command"},     {'K', "empty name taken"},  {'S', "free-space mode"},    {'A', "scheduler colour"},
    {'F', "fast-start file"}, {'O', "CONFIG.SYS listed"}, {'B', "error bell"},         {'N', "free slots listed"},
    {'U', "click frequency"}, {'Z', "editing password"},
};

// The value one option letter gives, as text.
std::string option_value(char letter, const Settings& s) {
    // One buffer serves each call of integer, which copies the digits into a string before
    // returning, so a later call cannot change an earlier result.
    char number[32];
    auto integer = [&](long value) {
        std::snprintf(number, sizeof number, "%ld", value);
        return std::string(number);
    };
    auto on_off = [](bool on) { return std::string(on ? "on" : "off"); };
    switch (letter) {
        case 'D': return std::string("\"") + utf8_text(s.data_dir) + "\"";
        case 'R': return std::string("\"") + utf8_text(s.rebooter) + "\"";
        // The sign selects the text: -1 prints "-1: chooses A at once", 0 prints "0 (off)" and 5
        // prints plain "5". print_options replaces the first and last of these when slot A cannot
        // be chosen.
        case 'T':
            if (s.auto_run_seconds < 0) return integer(s.auto_run_seconds) + ": chooses A at once";
            return integer(s.auto_run_seconds) + (s.auto_run_seconds == 0 ? " (off)" : "");
        case 'L': return on_off(s.log_enabled == 1);
        case 'P': return integer(s.password_mode);
        // The setting is held 30 above the number shown, so 33 prints as 3; the cursor colour
        // below works the same way with 40.
        case 'M': return integer(s.mark_colour - 30);
        case 'C': return integer(s.cursor_colour - 40);
        case 'W': return std::string("\"") + utf8_text(s.alarm_program) + "\"";
        case 'E': return std::string("\"") + utf8_text(s.end_command) + "\"";
        // The sense is reversed: the option reads "on" when a name is not required.
        case 'K': return on_off(s.name_required == 0);
        case 'S': return integer(s.free_space_mode);
        case 'A': return integer(s.scheduler_colour);
        // F and O share file_flags, so each tests its own bit and ignores the other.
        case 'F': return on_off((s.file_flags & write_fast_start) != 0);
        case 'O': return on_off((s.file_flags & list_config) != 0);
        case 'B': return on_off(s.error_bell != 0);
        case 'N': return on_off(s.show_all_slots != 0);
        case 'U': return integer(s.click_frequency);
        // Only whether a password is set is told; its text stays out of the listing.
        case 'Z': return s.edit_password[0] != '\0' ? "(set)" : "(none)";
        default: return "";
    }
}

// Where each option letter was set last: 0 the default, a line of the
// option block, or -1 the command line.
struct OptionSources {
    // Indexed by letter - 'A'. The zero fill makes a letter that neither pass below touches read
    // as "default".
    long line[26] = {};
};

// The option block where the option reader's search ended, read again in
// editor lines, each piece applied as the reader applies it.
void note_block_sources(OptionSources& sources) {
    // paths.option_path must already be settled by the program's pass, so this runs after
    // host_read_pass.
    PieceReader reader(paths.option_path);
    char piece[line_piece_size];
    bool in_block = false;
    while (reader.next(piece, sizeof piece)) {
        if (!in_block) {
            // A ^DEF_FILE= line ahead of the block ends the scan with no source noted; inside the
            // block this test is no longer reached.
            if (starts_with(piece, "^DEF_FILE=")) return;
            in_block = is_whole_line(piece, "^DEF_START");
            continue;
        }
        if (is_whole_line(piece, "^DEF_END")) return;
        if (piece[0] == ';') continue;
        char argument[line_piece_size + 2];
        normalise_option_line(piece, argument, sizeof argument);
        if (argument[0] != '\0' && argument[1] >= 'A' && argument[1] <= 'Z')
            sources.line[argument[1] - 'A'] = reader.line;
    }
}

// Must run after note_block_sources, so that -1 replaces a block line for the same letter. "/t=5"
// is upper-cased to T and marks entry 19; a word shorter than two characters has no letter to
// note.
void note_command_line_sources(OptionSources& sources, const std::vector<std::string>& dos_words) {
    for (const std::string& word : dos_words) {
        if (word.size() < 2) continue;
        const char letter = upper_ascii(word[1]);
        if (letter >= 'A' && letter <= 'Z') sources.line[letter - 'A'] = -1;
    }
}

std::string source_of(const OptionSources& sources, char letter) {
    const long line = sources.line[letter - 'A'];
    if (line < 0) return "command line";
    if (line == 0) return "default";
    return "option block line " + std::to_string(line);
}

void print_options(const OptionSources& sources, std::int16_t slot_count) {
    std::printf("\nOptions in force:\n");
    for (const OptionView& view : option_views) {
        std::string value = option_value(view.letter, settings);
        // The count-down chooses slot A; without a slot A to choose it does not run.
        const bool nothing_to_choose = slot_count == 0 || systems.entries[0].selectable == 0;
        // Replaces the text for positive and negative counts alike, while 0 keeps its "(off)".
        // Only the printed value changes, not the setting.
        if (view.letter == 'T' && settings.auto_run_seconds != 0 && nothing_to_choose) value = "none: A not selectable";
        std::printf("  %c  %-20s %-24s %s\n", view.letter, view.meaning, value.c_str(),
                    source_of(sources, view.letter).c_str());
    }
}

void print_configurations(std::int16_t slot_count) {
    std::printf("Configurations (%s):\n", utf8_text(full_dos_path(paths.definition_path)).c_str());
    const std::vector<SlotName> names = slot_names(paths.definition_path);
    // slot_total bounds the index into systems.entries even if slot_count is larger.
    for (int slot = 0; slot < slot_count && slot < slot_total; ++slot) {
        const SystemEntry& entry = systems.entries[slot];
        // Names come from a separate reading of the definition file, so the slot is checked
        // against that list as well as the pass's count before names is indexed. A slot failing
        // either test prints only its letter and a colon.
        const bool configured = slot < configurations_read() && static_cast<std::size_t>(slot) < names.size();
        std::string text = std::string(1, static_cast<char>('A' + slot)) + ":";
        if (configured) {
            const SlotName& name = names[static_cast<std::size_t>(slot)];
            text += utf8_text(name.shown);
            // A difference in length between the Shift-JIS texts marks a cut name; the comparison
            // is made before conversion, since UTF-8 lengths would differ.
            if (name.shown.size() != name.name.size())
                text += " [cut: the name is " + std::to_string(name.columns) + " columns" +
                        (name.runs_over.empty() ? "" : "; the menu shows the rest over " + name.runs_over) + "]";
        }
        std::printf("  %s\n", text.c_str());
        if (!configured) continue;
        // boot_drive counts from zero, so 0 prints as A: and 2 as C:.
        std::printf("      drive %c:, protection %s, line %ld%s", 'A' + entry.boot_drive, protection_kind(entry),
                    static_cast<long>(entry.line_number), entry.selectable ? "" : ", cannot be chosen");
        if (entry.run_command[0] != '\0') {
            // Trailing line feeds are dropped so that the closing quote stays on the same output
            // line.
            std::string command = utf8_text(entry.run_command);
            while (!command.empty() && command.back() == '\n') command.pop_back();
            std::printf(", runs \"%s\"", command.c_str());
        }
        std::printf("\n");
    }
}

}  // namespace

int host_list(const HostCommand& command) {
    // Comes before the pass: its end hook turns a fatal end into the false return handled below,
    // and the default argument holds writes in the overlay, so listing leaves the drives
    // unchanged.
    host_session_start();
    std::int16_t slot_count = 0;
    std::string fatal;
    // When the pass ends early, nothing is listed: the message and the host notes go to standard
    // error and the result is 1.
    if (!host_read_pass(command.dos_words, slot_count, fatal)) {
        std::fprintf(stderr, "vemro: %s\n%s", fatal.c_str(), machine.host_notes.c_str());
        return 1;
    }
    OptionSources sources;
    note_block_sources(sources);
    note_command_line_sources(sources, command.dos_words);
    print_configurations(slot_count);
    std::printf("\nOption file: %s\n", utf8_text(full_dos_path(paths.option_path)).c_str());
    print_options(sources, slot_count);
    std::printf("\nDrives (from %s):\n", dos_drive_map_source().c_str());
    // Drives with an empty description are left out of the list.
    for (int drive = 0; drive < 26; ++drive)
        if (const std::string what = dos_drive_description(drive); !what.empty())
            std::printf("  %c: %s\n", 'A' + drive, what.c_str());
    std::printf(
        "\nThe menu and --switch choose alike; --switch asks a protected configuration's name and password on\n"
        "the terminal (no alarm after three wrong ones), runs no @RUN= command, does not wait for a boot\n"
        "disk, and runs the pre-restart command and the rebooter only with --reboot.\n");
    return 0;
}
