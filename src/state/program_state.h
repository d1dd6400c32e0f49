// The program-wide state: settings, the table of the 26 configuration slots,
// the file paths and the values of the current pass. Plain records with
// fixed-size fields; texts are zero-terminated Shift-JIS.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr int slot_total = 26;

// Every path field: at most 127 bytes and the terminating zero.
constexpr std::size_t path_size = 128;
using PathText = char[path_size];

// Bits of Settings::file_flags.
constexpr std::uint16_t write_fast_start = 1;  // cleared by option F
constexpr std::uint16_t list_config = 2;       // set by option O

struct Settings {
    char data_dir[128];
    char rebooter[128];
    char alarm_program[128];
    char end_command[128];
    std::int32_t auto_run_seconds;
    std::int16_t log_enabled;
    std::int16_t password_mode;
    std::int16_t name_required;
    std::uint16_t file_flags;
    std::int16_t mark_colour;
    std::int16_t mark_attribute;
    std::int16_t cursor_colour;
    std::int16_t cursor_attribute;
    std::int16_t free_space_mode;
    std::int16_t error_bell;
    std::int16_t click_frequency;
    std::int16_t scheduler_colour;
    std::int16_t row_count;
    char edit_password[128];
    std::uint8_t show_all_slots;
};

struct SystemEntry {
    std::int32_t line_number;
    char description[560];
    std::int16_t boot_drive;
    char password[20];
    char default_user[20];
    char run_command[128];
    std::int16_t access_kind;
    std::int16_t selectable;
};

struct SystemTable {
    SystemEntry entries[slot_total];
    std::int16_t current_entry;
    char edit_template[128];
    char pre_restart_command[128];
    char function_command[128];
    char key_labels[10][7];
    std::int32_t option_block_line;
    std::int16_t configuration_count;  // read by the last read; the slots from here on are free
};

struct FilePaths {
    PathText definition_path;
    PathText option_path;
    PathText fast_start_path;
    PathText restart_batch_path;
    PathText log_path;
    PathText help_path;
    PathText mode_definition_path;
    PathText mode_fast_start_path;
};

struct RunState {
    char user_name[20];
    char boot_drive_text[5];
    std::int16_t start_drive;
    char text_buffer[256];
};

// Parts of the one ProgramRecords value (state/program_records.h).
extern Settings& settings;
extern SystemTable& systems;
extern FilePaths& paths;
extern RunState& run_state;
