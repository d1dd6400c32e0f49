// The option reader of every pass: defaults, the option block of the option
// file, the command line, then the paths of the data files. Also the switch
// between data modes.
#include "control/options.h"

#include <cstring>

#include "common/bounded_text.h"
#include "control/option_file.h"
#include "control/program_defaults.h"
#include "state/program_state.h"
#include "platform/dos_files.h"

namespace {

// The program's own path with everything from its first "." replaced by
// ".DAT"; a path without "." gets ".DAT" appended.
void own_option_path(const char* program_path, char (&option_path)[128]) {
    const char* dot = std::strchr(program_path, '.');
    const std::size_t stem = dot ? static_cast<std::size_t>(dot - program_path) : std::strlen(program_path);
    copy_text_n(option_path, program_path, stem);
    append_text(option_path, ".DAT");
}

// A data file's path: the data directory as a plain prefix, then the name.
void data_file_path(char (&path)[128], const char* name) {
    copy_text(path, settings.data_dir);
    append_text(path, name);
}

// The name of mode n's file: VEMRO.DAT for 0, else VEMRO_n.DAT (or .FST).
void mode_file_path(char (&path)[128], int mode, const char* extension) {
    char name[32];
    if (mode == 0)
        format_text(name, "VEMRO%s", extension);
    else
        format_text(name, "VEMRO_%d%s", mode, extension);
    data_file_path(path, name);
}

void build_paths() {
    data_file_path(paths.restart_batch_path, "AUTO_RUN.BAT");
    data_file_path(paths.log_path, "VEMRO.LOG");
    data_file_path(paths.help_path, "VEMRO.HLP");
    if (paths.definition_path[0] == '\0') {
        data_file_path(paths.definition_path, "VEMRO.DAT");
        data_file_path(paths.fast_start_path, "VEMRO.FST");
    }
}

}  // namespace

void read_options(int argc, char** argv) {
    reset_to_defaults();

    if (paths.mode_definition_path[0] != '\0') {
        copy_text(paths.definition_path, paths.mode_definition_path);
        copy_text(paths.option_path, paths.mode_definition_path);
        copy_text(paths.fast_start_path, paths.mode_fast_start_path);
        read_option_file();
    } else if (argc >= 1 && argv[0] != nullptr && argv[0][0] != '\0') {
        own_option_path(argv[0], paths.option_path);
        read_option_file();
    } else {
        // No program path to name an option file by: no options from a file.
        paths.option_path[0] = '\0';
    }

    for (int i = 1; i < argc; ++i) apply_option(argv[i]);

    build_paths();
    if (settings.free_space_mode != 2) copy_text(systems.key_labels[8], "      ");
}

std::int16_t switch_data_mode(int mode) {
    char kept[128];
    copy_text(kept, paths.definition_path);
    mode_file_path(paths.definition_path, mode, ".DAT");
    if (!dos_file_exists(paths.definition_path)) {
        copy_text(paths.definition_path, kept);
        return 1;
    }
    mode_file_path(paths.fast_start_path, mode, ".FST");
    copy_text(paths.mode_definition_path, paths.definition_path);
    copy_text(paths.mode_fast_start_path, paths.fast_start_path);
    return 0;
}
