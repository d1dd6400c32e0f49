// The data files' paths and the switch between data modes.
#include "deffile/data_mode.h"

#include "common/bounded_text.h"
#include "platform/dos_files.h"

// No separator is put in between: "C:\DATA" gives "C:\DATAVEMRO.DAT", so the directory has to end
// in its own "\"; an empty one gives the bare name.
void data_file_path(PathText& path, const char* name) {
    copy_text(path, settings.data_dir);
    append_text(path, name);
}

void mode_file_path(PathText& path, int mode, const char* extension) {
    char name[32];
    if (mode == 0)
        format_text(name, "VEMRO%s", extension);
    else
        format_text(name, "VEMRO_%d%s", mode, extension);
    data_file_path(path, name);
}

// Tries the new name in definition_path itself and puts the kept one back when the file is not
// found.
std::int16_t switch_data_mode(int mode) {
    PathText kept;
    copy_text(kept, paths.definition_path);
    mode_file_path(paths.definition_path, mode, ".DAT");
    if (!dos_file_exists(paths.definition_path)) {
        copy_text(paths.definition_path, kept);
        return 1;
    }
    // Set only once the definition file is found, so a refused switch leaves both paths as they
    // were.
    mode_file_path(paths.fast_start_path, mode, ".FST");
    copy_text(paths.mode_definition_path, paths.definition_path);
    copy_text(paths.mode_fast_start_path, paths.fast_start_path);
    return 0;
}
