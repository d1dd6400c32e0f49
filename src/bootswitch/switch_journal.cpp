// The journal of a switch, its drive locks and its undo.
#include "bootswitch/switch_journal.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <utility>

#include "common/bounded_text.h"
#include "frame/fatal_error.h"
#include "platform/dos_files.h"
#include "platform/dos_paths.h"
#include "platform/drive_lock.h"
#include "platform/machine.h"
#include "terminal/terminal_glyphs.h"

namespace {

// The locks of the switch under way: only while write_startup_files runs.
DriveLock held_locks[2];

// The name in the same directory as path ("A:\X\AUTO_RUN.BAT" gives
// "A:\X\" + name).
void sibling(PathText& out, const char* path, const char* name) {
    const char* rest = path;
    for (const char* p = path; *p; ++p)
        if (*p == '\\' || *p == '/' || *p == ':') rest = p + 1;
    format_text(out, "%.*s%s", static_cast<int>(rest - path), path, name);
}

void start_file(SwitchedFile& file, const char* live, const char* kept, const char* fresh, const char* scratch) {
    file = SwitchedFile{};
    copy_text(file.live, live);
    sibling(file.kept, live, kept);
    sibling(file.fresh, live, fresh);
    sibling(file.scratch, live, scratch);
}

// Gives the live name its previous file back. The kept file stays until
// every live name is back: while the hand-over AUTOEXEC.BAT stands, the
// restart batch needs VEMRO_C.TMP and VEMRO_A.TMP, so CONFIG.SYS gets a
// second link (or copy) of VEMRO_C.TMP, not VEMRO_C.TMP itself.
bool put_back(SwitchedFile& file) {
    if (!file.replaced) return true;
    const bool back = file.existed
                          ? dos_keep_under(file.kept, file.fresh, file.scratch) && dos_replace(file.fresh, file.live)
                          : dos_delete(file.live);
    if (back) file.replaced = false;
    return back;
}

// The live name holds its previous bytes again, or is absent as it was.
bool found_as_before(const SwitchedFile& file) {
    return file.existed ? dos_same_contents(file.kept, file.live) : !dos_file_exists(file.live);
}

// Removes what the switch added beside the live names.
void remove_added(SwitchedFile& file) {
    if (file.kept_done) static_cast<void>(dos_delete(file.kept));
    if (file.created) static_cast<void>(dos_delete(file.fresh));
    file.kept_done = file.created = false;
}

}  // namespace

void name_switched_files(SwitchedFile (&files)[switch_file_kinds], const char* batch, const char* config,
                         const char* autoexec) {
    start_file(files[batch_file], batch, "VEMRO_OR.TMP", "VEMRO_NR.TMP", "VEMRO_KR.TMP");
    start_file(files[config_file], config, "VEMRO_C.TMP", "VEMRO_NC.TMP", "VEMRO_KC.TMP");
    start_file(files[autoexec_file], autoexec, "VEMRO_A.TMP", "VEMRO_NA.TMP", "VEMRO_KA.TMP");
}

void start_switch_journal(const char* batch, const char* config, const char* autoexec) {
    switch_journal = SwitchJournal{};
    name_switched_files(switch_journal.files, batch, config, autoexec);
}

void journal_changes() { switch_journal.active = true; }

bool lock_drives_of(const SwitchedFile (&files)[switch_file_kinds], DriveLock (&locks)[2], std::string& why,
                    std::string& root, int wait_ms) {
    int drives[2] = {dos_path_drive(files[config_file].live), dos_path_drive(files[batch_file].live)};
    if (drives[1] < drives[0]) std::swap(drives[0], drives[1]);  // always in the same order: no deadlock
    for (int i = 0; i < 2; ++i) {
        if (i == 1 && drives[1] == drives[0]) break;
        if (!lock_drive(drives[i], locks[i], why, wait_ms)) {
            root = std::string(1, static_cast<char>('A' + (drives[i] < 0 ? 0 : drives[i]))) + ":\\";
            for (DriveLock& lock : locks) unlock_drive(lock);
            return false;
        }
    }
    return true;
}

void lock_switch_drives() {
    std::string why, root;
    if (!lock_drives_of(switch_journal.files, held_locks, why, root)) {
        errno = 0;
        switch_failed(52, root.c_str(), why.c_str());
    }
}

void release_switch_drives() {
    for (DriveLock& lock : held_locks) unlock_drive(lock);
}

Undone undo_switch() {
    if (!switch_journal.active) return Undone::nothing_to_undo;
    switch_journal.active = false;
    SwitchedFile* files = switch_journal.files;
    // The live names in the reverse of the order of replacing. Should one
    // not come back, the drive stays as it is: each state on the way boots,
    // and the next boot or switch finishes what is left.
    bool put_back_here[switch_file_kinds];
    for (SwitchFileKind kind : {config_file, autoexec_file, batch_file}) {
        put_back_here[kind] = files[kind].replaced;
        if (!put_back(files[kind])) return Undone::not_put_back;
    }
    // Checked while the kept files still stand: the same bytes are back. A
    // live name never replaced was never changed.
    bool checked = true;
    for (SwitchFileKind kind : {config_file, autoexec_file, batch_file})
        checked = (!put_back_here[kind] || found_as_before(files[kind])) && checked;
    for (SwitchedFile& file : switch_journal.files) remove_added(file);
    return checked ? Undone::as_before : Undone::not_checked;
}

void switch_failed(int code, const char* dos_path, const char* reason) {
    const int error = errno;
    std::string note = "vemro: fatal error " + std::to_string(code) + ": " + terminal_text_utf8(dos_path);
    if (dos_path[0] != '@') {  // a line, not a path
        const std::string host = host_path_of(dos_path);
        note += " (" + (host.empty() ? std::string("no host file") : host) + ")";
    }
    note += std::string(": ") + reason;
    if (error != 0 && std::strchr(reason, ';') == nullptr) note += std::string(": ") + std::strerror(error);
    switch (undo_switch()) {
        case Undone::nothing_to_undo: note += "; no start-up file was changed"; break;
        case Undone::as_before: note += "; the drive is as it was before the switch (checked)"; break;
        case Undone::not_checked:
            note += "; the previous files were put back, but could not be read back to check them";
            break;
        case Undone::not_put_back:
            note += "; the drive could not be put back: the next boot finishes the switch";
            break;
    }
    release_switch_drives();
    machine.host_notes += note + "\n";
    fatal_error(code);
}
