// --list: the configurations as the menu shows them, and the options in
// force with the source of each: default, option block or command line.
#include <cstdio>
#include <cstring>
#include <string>

#include "control/options.h"
#include "control/program_defaults.h"
#include "deffile/definition_reader.h"
#include "frame/menu_frame.h"
#include "host/host_options.h"
#include "host/host_session.h"
#include "platform/machine.h"
#include "platform/dos_files.h"
#include "state/program_state.h"

namespace {

// The text of a list slot as it stands on the screen: from its letter to
// the next slot's column (or the row's end), trailing blanks dropped.
std::string slot_text(int slot) {
    const int first = slot_column(slot);
    const int last = slot % 2 == 0 ? slot_column(slot + 1) - 1 : screen_columns;
    const Cell* row = machine.screen.cells[3 + slot / 2 - 1];
    std::string text;
    for (int column = first; column <= last; ++column) {
        const Cell& cell = row[column - 1];
        if (cell.kind == CellKind::wide_right) continue;
        if (cell.code > 0xFF) text += static_cast<char>(cell.code >> 8);
        text += static_cast<char>(cell.code & 0xFF);
    }
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

const char* protection_kind(const SystemEntry& entry) {
    switch (entry.access_kind) {
        case 0: return "none";
        case 1: return "name";
        case 2: return "password";
        case 3: return "name and password";
        default: return "?";
    }
}

// The settings of one source, kept to compare.
struct Snapshot {
    Settings settings;
};

Snapshot snapshot() { return Snapshot{settings}; }

struct OptionView {
    char letter;
    const char* meaning;
};

constexpr OptionView option_views[] = {
    {'D', "data directory"},  {'R', "rebooter"},          {'T', "count-down seconds"}, {'L', "log"},
    {'P', "password mode"},   {'M', "mark colour"},       {'C', "cursor colour"},      {'W', "alarm program"},
    {'E', "end command"},     {'K', "name asked"},        {'S', "free-space mode"},    {'A', "scheduler colour"},
    {'F', "fast-start file"}, {'O', "CONFIG.SYS listed"}, {'B', "error bell"},         {'N', "free slots listed"},
    {'U', "click frequency"}, {'Z', "editing password"},
};

// The value one option letter gives, as text.
std::string option_value(char letter, const Settings& s) {
    char number[32];
    auto integer = [&](long value) {
        std::snprintf(number, sizeof number, "%ld", value);
        return std::string(number);
    };
    auto on_off = [](bool on) { return std::string(on ? "on" : "off"); };
    switch (letter) {
        case 'D': return std::string("\"") + utf8_text(s.data_dir) + "\"";
        case 'R': return std::string("\"") + utf8_text(s.rebooter) + "\"";
        case 'T': return integer(s.auto_run_seconds);
        case 'L': return on_off(s.log_enabled == 1);
        case 'P': return integer(s.password_mode);
        case 'M': return integer(s.mark_colour - 30);
        case 'C': return integer(s.cursor_colour - 40);
        case 'W': return std::string("\"") + utf8_text(s.alarm_program) + "\"";
        case 'E': return std::string("\"") + utf8_text(s.end_command) + "\"";
        case 'K': return on_off(s.name_required != 0);
        case 'S': return integer(s.free_space_mode);
        case 'A': return integer(s.scheduler_colour);
        case 'F': return on_off((s.file_flags & write_fast_start) != 0);
        case 'O': return on_off((s.file_flags & list_config) != 0);
        case 'B': return on_off(s.error_bell != 0);
        case 'N': return on_off(s.show_all_slots != 0);
        case 'U': return integer(s.click_frequency);
        case 'Z': return s.edit_password[0] != '\0' ? "(set)" : "(none)";
        default: return "";
    }
}

void print_options(const Snapshot& defaults, const Snapshot& block, const Snapshot& full) {
    std::printf("\nOptions in force:\n");
    for (const OptionView& view : option_views) {
        const std::string value = option_value(view.letter, full.settings);
        const char* source = "default";
        if (value != option_value(view.letter, block.settings))
            source = "command line";
        else if (value != option_value(view.letter, defaults.settings))
            source = "option block";
        std::printf("  %c  %-20s %-24s %s\n", view.letter, view.meaning, value.c_str(), source);
    }
}

void print_configurations(std::int16_t slot_count) {
    std::printf("Configurations (%s):\n", utf8_text(full_dos_path(paths.definition_path)).c_str());
    for (int slot = 0; slot < slot_count && slot < slot_total; ++slot) {
        const SystemEntry& entry = systems.entries[slot];
        const std::string text = slot_text(slot);
        std::printf("  %s\n",
                    utf8_text(text.empty() ? std::string(1, static_cast<char>('A' + slot)) + ":" : text).c_str());
        if (slot >= configurations_read()) continue;
        std::printf("      drive %c:, protection %s, line %ld%s", 'A' + entry.boot_drive, protection_kind(entry),
                    static_cast<long>(entry.line_number), entry.selectable ? "" : ", cannot be chosen");
        if (entry.run_command[0] != '\0') {
            std::string command = utf8_text(entry.run_command);
            while (!command.empty() && command.back() == '\n') command.pop_back();
            std::printf(", runs \"%s\"", command.c_str());
        }
        std::printf("\n");
    }
}

}  // namespace

int host_list(const HostCommand& command) {
    host_session_start();
    reset_to_defaults();
    const Snapshot defaults = snapshot();
    DosCommandLine program_only({});
    std::string fatal;
    host_call([&] { read_options(program_only.argc(), program_only.argv.data()); }, fatal);
    const Snapshot block = snapshot();

    std::int16_t slot_count = 0;
    if (!host_read_pass(command.dos_words, slot_count, fatal)) {
        std::fprintf(stderr, "vemro: %s\n", fatal.c_str());
        return 1;
    }
    const Snapshot full = snapshot();
    print_configurations(slot_count);
    std::printf("\nOption file: %s\n", utf8_text(full_dos_path(paths.option_path)).c_str());
    print_options(defaults, block, full);
    std::printf("\nDrives (from %s):\n", dos_drive_map_source().c_str());
    for (int drive = 0; drive < 26; ++drive)
        if (const std::string what = dos_drive_description(drive); !what.empty())
            std::printf("  %c: %s\n", 'A' + drive, what.c_str());
    return 0;
}
