// Start-up file rewriting. The boot drive's CONFIG.SYS and AUTOEXEC.BAT are
// moved aside as VEMRO_C.TMP and VEMRO_A.TMP; the configuration's CONFIG.SYS,
// the restart batch and a hand-over AUTOEXEC.BAT are written. On the next
// boot the restart batch puts the previous files back and runs the
// configuration's AUTOEXEC lines. Nothing is undone on a failure.
//
// The configuration's section is found by the headers the list counts
// (deffile/section_lines.h): the lines after its header up to a "#" line
// are the CONFIG part, the lines after that up to an "&" or "$" line, a
// ">>>" block or the next header are the AUTOEXEC part. The next header and
// the end of the file end every part.
#include "bootswitch/startup_files.h"

#include <cstring>

#include "bootswitch/checked_files.h"
#include "bootswitch/fatal_error.h"
#include "common/bounded_text.h"
#include "common/shift_jis.h"
#include "control/program_state.h"
#include "deffile/section_lines.h"
#include "platform/dos_files.h"

namespace {

constexpr const char* erase_echo = "ECHO OFF\nECHO \x1b" "M\x1b[2K\n";

struct RootPaths {
    char config[128];
    char autoexec[128];
    char config_moved[128];
    char autoexec_moved[128];
};

struct Outputs {
    DosFile* batch;
    DosFile* config;
    bool list_config;
};

void root_path(char (&path)[128], const char* name) {
    format_text(path, "%s%s%s", run_state.boot_drive_text, "\\", name);
}

void move_aside(const char* from, const char* to) {
    if (!dos_rename(from, to)) fatal_error(52);
}

// Opens the definition file and reads up to and including the header of
// slot entry: the (entry + 1)-th configuration header of the section, as the
// list counts them ("*End of File" takes no slot). At the end of the file the
// section is empty.
void open_section(int entry, SectionWalk& walk, SwitchFile& definitions, char (&line)[128]) {
    walk.path = paths.definition_path;
    walk.file = dos_open_read(walk.path);
    const int failed = walk.file == nullptr ? 53 : pass_over_option_block(walk);
    definitions.file = walk.file;
    if (failed != 0) fatal_error(53);
    SectionLine kind;
    int headers = 0;
    while (headers < entry + 1 && next_section_line(walk, line, sizeof line, kind))
        if (kind == SectionLine::header) ++headers;
}

void write_batch_head(DosFile* batch, bool had_autoexec, bool had_config, bool list) {
    write_or_fail(batch, ":======  VEMRO ReStartUp BAT  ======:\n");
    write_or_fail(batch, erase_echo);
    write_or_fail(batch, "DEL AUTOEXEC.BAT\n");
    write_or_fail(batch, "DEL CONFIG.SYS\n");
    if (had_autoexec) write_or_fail(batch, "REN VEMRO_A.TMP AUTOEXEC.BAT\n");
    if (had_config) write_or_fail(batch, "REN VEMRO_C.TMP CONFIG.SYS\n");
    write_or_fail(batch, "ECHO ON\n");
    if (list) write_or_fail(batch, ":========  CONFIG.SYS内容  =========:\n");
}

// "@" lines of both parts are upper-cased; an "@LOAD" line names a file.
bool upper_case_load_line(char* line) {
    upper_case_text(line);
    return std::strstr(line, "@LOAD") != nullptr;
}

// Copies the CONFIG part; true when it ended at the "#" separator line,
// which is then left in line, false when the section or the file ended.
bool copy_config_part(SectionWalk& walk, const Outputs& out, char (&line)[128]) {
    SectionLine kind;
    while (next_section_line(walk, line, sizeof line, kind)) {
        if (is_header(kind)) return false;
        if (line[0] == ';') continue;
        if (line[0] == '#') return true;
        if (line[0] == '@') {
            if (upper_case_load_line(line)) {
                copy_load_file(line, out.config, 0);
                if (out.list_config) copy_load_file(line, out.batch, 1);
            }
            continue;
        }
        write_or_fail(out.config, line);
        if (out.list_config) write_label_or_fail(out.batch, line);
    }
    return false;
}

// "#@..." gives one AUTOEXEC line: the text from the "@" on.
void copy_separator_line(char* line, DosFile* batch) {
    if (line[1] != '@') return;
    if (upper_case_load_line(line))
        copy_load_file(line, batch, 0);
    else
        write_or_fail(batch, line + 1);
}

void skip_description_block(SectionWalk& walk, char (&line)[128]) {
    SectionLine kind;
    while (walk.in_block && next_section_line(walk, line, sizeof line, kind)) continue;
}

// A description block ends the part; a block that a "#" line inside it left
// open ends it as well.
void copy_autoexec_part(SectionWalk& walk, DosFile* batch, char (&line)[128]) {
    SectionLine kind;
    while (next_section_line(walk, line, sizeof line, kind)) {
        if (kind != SectionLine::content && !is_header(kind)) {
            skip_description_block(walk, line);
            return;
        }
        if (line[0] == ';') continue;
        if (line[0] == '@') {
            if (upper_case_load_line(line))
                copy_load_file(line, batch, 0);
            else
                write_or_fail(batch, line);
            continue;
        }
        if (line[0] == '&' || line[0] == '$' || is_header(kind)) return;
        write_or_fail(batch, line);
    }
}

void write_hand_over(const char* path, bool on_start_drive) {
    SwitchFile autoexec;
    create_or_fail(autoexec, path);
    write_or_fail(autoexec.file, erase_echo);
    if (on_start_drive) {
        write_or_fail(autoexec.file, paths.restart_batch_path);
        write_or_fail(autoexec.file, "\n");
    } else {
        write_or_fail(autoexec.file, "AUTO_RUN.BAT\n");
    }
    close_or_fail(autoexec);
}

}  // namespace

void write_startup_files(int entry) {
    const bool on_start_drive = systems.entries[entry].boot_drive == run_state.start_drive;
    if (!on_start_drive) root_path(paths.restart_batch_path, "AUTO_RUN.BAT");

    RootPaths root;
    root_path(root.config, "CONFIG.SYS");
    root_path(root.autoexec, "AUTOEXEC.BAT");
    root_path(root.config_moved, "VEMRO_C.TMP");
    root_path(root.autoexec_moved, "VEMRO_A.TMP");

    const bool had_autoexec = dos_file_exists(root.autoexec);
    const bool had_config = dos_file_exists(root.config);
    if (had_autoexec) move_aside(root.autoexec, root.autoexec_moved);
    if (had_config) move_aside(root.config, root.config_moved);

    SwitchFile definitions;
    SectionWalk walk;
    char line[128];
    open_section(entry, walk, definitions, line);

    const bool listing = (settings.file_flags & list_config) != 0;
    SwitchFile batch;
    create_or_fail(batch, paths.restart_batch_path);
    write_batch_head(batch.file, had_autoexec, had_config, listing);

    SwitchFile config;
    create_or_fail(config, root.config);
    const bool separated = copy_config_part(walk, Outputs{batch.file, config.file, listing}, line);
    close_or_fail(config);
    write_or_fail(batch.file, ":===================================:\n");

    if (separated) {
        copy_separator_line(line, batch.file);
        copy_autoexec_part(walk, batch.file, line);
    }
    write_or_fail(batch.file, settings.end_command);
    write_or_fail(batch.file, "\n");
    close_or_fail(batch);
    close_read_file(definitions);

    write_hand_over(root.autoexec, on_start_drive);
}
