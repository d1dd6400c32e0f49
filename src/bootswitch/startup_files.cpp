// Start-up file rewriting. The boot drive's CONFIG.SYS and AUTOEXEC.BAT are
// kept as VEMRO_C.TMP and VEMRO_A.TMP; the configuration's CONFIG.SYS, the
// restart batch and a hand-over AUTOEXEC.BAT take their places. On the next
// boot the restart batch puts the previous files back and runs the
// configuration's AUTOEXEC lines.
//
// The order is chosen so that a crash at any moment leaves a drive that
// boots: the drives are locked against a second VEMRO, and everything that
// can fail is checked first; the new files are
// written whole under temporary names and flushed; the previous files are
// kept under their .TMP names while they stay live; then the restart batch,
// the hand-over AUTOEXEC.BAT and last CONFIG.SYS replace the live names, each
// in one rename. Until AUTOEXEC.BAT is replaced the user's own files boot;
// after it the restart batch repairs whatever CONFIG.SYS is. A failure puts
// everything back (switch_journal.h) before the fatal error.
//
// The configuration's section is found by the headers the list counts
// (deffile/section_lines.h), and ends at the next of them or at the end of
// the file. Within it the parts are told apart line by line, by the lines'
// first characters alone, whatever description blocks the list sees: the
// lines after the header up to a "#" line are the CONFIG part (a ">>>" line
// there is a CONFIG line like any other), the lines after that up to an
// "&", "$" or "*" line or a ">>>" block are the AUTOEXEC part.
#include "bootswitch/startup_files.h"

#include <cerrno>
#include <cstring>
#include <string>

#include "bootswitch/checked_files.h"
#include "bootswitch/restart_batch_lines.h"
#include "bootswitch/switch_journal.h"
#include "bootswitch/switch_leftovers.h"
#include "common/bounded_text.h"
#include "common/shift_jis.h"
#include "common/text.h"
#include "deffile/line_text.h"
#include "deffile/section_lines.h"
#include "platform/dos_files.h"
#include "platform/dos_paths.h"
#include "state/program_state.h"

namespace {

struct Outputs {
    DosFile* batch;
    DosFile* config;
    bool list_config;
};

void root_path(PathText& path, const char* name) { format_text(path, "%s%s%s", run_state.boot_drive_text, "\\", name); }

// Opens the definition file and reads up to and including the header of
// slot entry: the (entry + 1)-th configuration header of the section, as the
// list counts them ("*End of File" takes no slot). At the end of the file the
// section is empty.
void open_section(int entry, SectionWalk& walk, SwitchFile& definitions, char (&line)[line_piece_size]) {
    walk.path = paths.definition_path;
    errno = 0;
    walk.file = dos_open_read(walk.path);
    const int failed = walk.file == nullptr ? 53 : pass_over_option_block(walk);
    definitions.file = walk.file;
    if (failed != 0) switch_failed(53, paths.definition_path, "cannot read the definition file");
    SectionLine kind;
    int headers = 0;
    while (headers < entry + 1 && next_section_line(walk, line, sizeof line, kind))
        if (kind == SectionLine::header) ++headers;
}

void write_batch_head(DosFile* batch, bool had_autoexec, bool had_config, bool list) {
    write_or_fail(batch, restart_batch_head);
    write_or_fail(batch, hand_over_echo_off);
    write_or_fail(batch, delete_autoexec_line);
    write_or_fail(batch, delete_config_line);
    if (had_autoexec) write_or_fail(batch, restore_autoexec_line);
    if (had_config) write_or_fail(batch, restore_config_line);
    write_or_fail(batch, restoring_end_line);
    if (list) write_or_fail(batch, ":========  CONFIG.SYS内容  =========:\n");
}

// "@" lines of both parts are upper-cased; an "@LOAD" line names a file.
bool upper_case_load_line(char* line) {
    upper_case_text(line);
    return std::strstr(line, "@LOAD") != nullptr;
}

// Copies the CONFIG part; true when it ended at the "#" separator line,
// which is then left in line, false when the section or the file ended.
// Only the first characters count: a "#" line inside what the list reads as
// a description block is the separator all the same.
bool copy_config_part(SectionWalk& walk, const Outputs& out, char (&line)[line_piece_size]) {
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

// A ">>>" line of the AUTOEXEC part: the lines up to and including the
// first that begins with "<<<" are passed over.
void skip_to_block_end(SectionWalk& walk, char (&line)[line_piece_size]) {
    SectionLine kind;
    while (next_section_line(walk, line, sizeof line, kind) && !is_header(kind))
        if (starts_with(line, "<<<")) return;
}

// The AUTOEXEC part, each line taken by its first characters in this order:
// ";" is passed over, "@" is upper-cased (an "@LOAD" line names a file),
// "&", "$" and "*" end the part, ">>>" passes over its block and ends it.
void copy_autoexec_part(SectionWalk& walk, DosFile* batch, char (&line)[line_piece_size]) {
    SectionLine kind;
    while (next_section_line(walk, line, sizeof line, kind)) {
        if (is_header(kind)) return;
        if (line[0] == ';') continue;
        if (line[0] == '@') {
            if (upper_case_load_line(line))
                copy_load_file(line, batch, 0);
            else
                write_or_fail(batch, line);
            continue;
        }
        if (line[0] == '&' || line[0] == '$' || line[0] == '*') return;
        if (starts_with(line, ">>>")) {
            skip_to_block_end(walk, line);
            return;
        }
        write_or_fail(batch, line);
    }
}

// Everything of the section after the batch head: the CONFIG part into
// CONFIG.SYS (listed in the batch with option O), then the rest of the batch.
void copy_section(SectionWalk& walk, const Outputs& out, char (&line)[line_piece_size]) {
    const bool separated = copy_config_part(walk, out, line);
    write_or_fail(out.batch, ":===================================:\n");
    if (separated) {
        copy_separator_line(line, out.batch);
        copy_autoexec_part(walk, out.batch, line);
    }
    write_or_fail(out.batch, settings.end_command);
    write_or_fail(out.batch, "\n");
}

// The permissions of a new start-up file: no wider than the texts it holds
// nor than the file it replaces.
int new_file_permissions(const SwitchedFile& file) {
    const int previous = file.existed ? dos_permissions(file.live) : -1;
    return previous < 0 ? switch_journal.source_permissions
                        : permissions_no_wider(switch_journal.source_permissions, previous);
}

// Every name the switch changes must be one host file: with two spellings
// of a name, either could be replaced or truncated for the other. A live
// name must be free for a file, and not a symbolic link: a rename would
// replace the link, not the file it points to, and the restart batch would
// then give back a link to a file that changed meanwhile.
void refuse_name_clashes() {
    for (const SwitchedFile& file : switch_journal.files) {
        const bool renamed = &file != &switch_journal.files[batch_file];
        for (const char* name : {file.live, file.kept, file.fresh, file.scratch}) {
            std::string first, second;
            if (!dos_name_clash(name, first, second)) continue;
            errno = 0;
            const std::string reason = "two host files are this one MS-DOS name: " + first + " and " + second +
                                       "; rename or remove one of them";
            switch_failed(renamed && (name == file.live || name == file.kept) ? 52 : 53, name, reason.c_str());
        }
        std::string link, target;
        errno = 0;
        if (dos_symbolic_link(file.live, link, target)) {
            const std::string reason = "a symbolic link (" + link + " -> " + target +
                                       "); VEMRO switches regular files only: put the file itself there";
            switch_failed(renamed ? 52 : 53, file.live, reason.c_str());
        }
        errno = 0;
        if (dos_name_not_a_file(file.live)) switch_failed(53, file.live, "something other than a file has this name");
    }
}

// Stops at an earlier switch still pending; removes what a switch that was
// cut short left.
void remove_leftovers() {
    LeftoverOutcome outcome;
    if (remove_switch_leftovers(switch_journal.files, outcome) != Leftovers::removed)
        switch_failed(outcome.code, outcome.path, outcome.reason);
}

// Reads everything the switch will read, writing nothing: the definition
// file opens, every @LOAD line names a file that opens.
void check_section(int entry, bool listing) {
    SwitchFile definitions;
    SectionWalk walk;
    char line[line_piece_size];
    open_section(entry, walk, definitions, line);
    fold_permissions(paths.definition_path);
    copy_section(walk, Outputs{nullptr, nullptr, listing}, line);
    close_read_file(definitions);
}

void write_hand_over(SwitchedFile& target, bool on_start_drive) {
    SwitchFile autoexec;
    create_or_fail(autoexec, target, new_file_permissions(target));
    write_or_fail(autoexec.file, hand_over_echo_off);
    if (on_start_drive) {
        write_or_fail(autoexec.file, paths.restart_batch_path);
        write_or_fail(autoexec.file, "\n");
    } else {
        write_or_fail(autoexec.file, "AUTO_RUN.BAT\n");
    }
    close_or_fail(autoexec);
}

// The new texts, whole and flushed, under their temporary names.
void write_new_files(int entry, bool listing, bool on_start_drive) {
    SwitchedFile* files = switch_journal.files;
    SwitchFile definitions;
    SectionWalk walk;
    char line[line_piece_size];
    open_section(entry, walk, definitions, line);

    SwitchFile batch;
    create_or_fail(batch, files[batch_file], new_file_permissions(files[batch_file]));
    write_batch_head(batch.file, files[autoexec_file].existed, files[config_file].existed, listing);
    SwitchFile config;
    create_or_fail(config, files[config_file], new_file_permissions(files[config_file]));
    copy_section(walk, Outputs{batch.file, config.file, listing}, line);
    close_or_fail(config);
    close_or_fail(batch);
    close_read_file(definitions);

    write_hand_over(files[autoexec_file], on_start_drive);
}

void keep_previous(SwitchedFile& file) {
    if (!file.existed) return;
    errno = 0;
    if (!dos_keep_under(file.live, file.kept, file.scratch))
        switch_failed(52, file.live, (std::string("cannot keep the previous file as ") + file.kept).c_str());
    file.kept_done = true;
}

void replace_live(SwitchedFile& file) {
    errno = 0;
    if (!dos_replace(file.fresh, file.live))
        switch_failed(52, file.live, (std::string("cannot put the new file in place from ") + file.fresh).c_str());
    file.created = false;
    file.replaced = true;
}

void flush_directory_or_fail(const char* path) {
    errno = 0;
    if (!dos_flush_directory(path)) switch_failed(53, path, "cannot flush the directory to the disk");
}

// The previous files kept, then the live names replaced: the restart batch
// before the AUTOEXEC.BAT that runs it, CONFIG.SYS last (see the top).
void put_in_place() {
    SwitchedFile* files = switch_journal.files;
    for (SwitchFileKind kind : {autoexec_file, config_file, batch_file}) keep_previous(files[kind]);
    for (SwitchFileKind kind : {batch_file, autoexec_file, config_file}) replace_live(files[kind]);
    flush_directory_or_fail(files[config_file].live);
    flush_directory_or_fail(files[batch_file].live);
    SwitchedFile& batch = files[batch_file];
    if (batch.kept_done) {
        errno = 0;
        if (!dos_delete(batch.kept)) switch_failed(51, batch.kept, "cannot remove the previous restart batch");
        batch.kept_done = false;
    }
}

}  // namespace

void write_startup_files(int entry) {
    const bool on_start_drive = systems.entries[entry].boot_drive == run_state.start_drive;
    if (!on_start_drive) root_path(paths.restart_batch_path, "AUTO_RUN.BAT");

    char config[128], autoexec[128];
    root_path(config, "CONFIG.SYS");
    root_path(autoexec, "AUTOEXEC.BAT");
    start_switch_journal(paths.restart_batch_path, config, autoexec);

    lock_switch_drives();
    refuse_name_clashes();
    remove_leftovers();
    for (SwitchedFile& file : switch_journal.files) file.existed = dos_file_exists(file.live);

    const bool listing = (settings.file_flags & list_config) != 0;
    check_section(entry, listing);
    journal_changes();
    write_new_files(entry, listing, on_start_drive);
    put_in_place();
    switch_journal.active = false;
    release_switch_drives();
}
