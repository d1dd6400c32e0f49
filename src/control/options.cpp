// The option reader of every pass: defaults, the option block of the option
// file, the command line, then the paths of the data files.
#include "control/options.h"

#include <cstring>

#include "common/bounded_text.h"
#include "control/option_file.h"
#include "control/program_defaults.h"
#include "deffile/data_mode.h"
#include "platform/dos_files.h"
#include "state/program_state.h"

namespace {

// The program's own path with everything from its first "." replaced by
// ".DAT"; a path without "." gets ".DAT" appended.
void own_option_path(const char* program_path, PathText& option_path) {
    const char* dot = std::strchr(program_path, '.');
    const std::size_t stem = dot ? static_cast<std::size_t>(dot - program_path) : std::strlen(program_path);
    copy_text_n(option_path, program_path, stem);
    append_text(option_path, ".DAT");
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
