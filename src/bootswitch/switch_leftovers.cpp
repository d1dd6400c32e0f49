// The leftovers of a switch that was cut short, told from a switch that is
// still pending.
#include "bootswitch/switch_leftovers.h"

#include <cerrno>

#include "common/bounded_text.h"
#include "platform/dos_files.h"
#include "platform/drive_lock.h"
#include "state/program_state.h"

namespace {

bool remove(const char* path, LeftoverOutcome& outcome, const LeftoverStep& step) {
    errno = 0;
    if (!dos_delete(path)) {
        outcome = {51, path, "cannot remove a temporary file of an earlier switch"};
        return false;
    }
    if (step) step(path, nullptr);
    return true;
}

// VEMRO_A.TMP or VEMRO_C.TMP beside live start-up files with the same bytes
// were left by a switch that was killed before it put its AUTOEXEC.BAT in
// place: the user's files still boot, and removing the copies loses nothing.
// Any other .TMP file is the previous file of a switch whose next boot has
// not run yet, which only its restart batch may put back. Returns that file.
const char* pending_or_remove_copies(const SwitchedFile (&files)[switch_file_kinds], LeftoverOutcome& outcome,
                                     const LeftoverStep& step, bool& failed) {
    const SwitchedFile& config = files[config_file];
    const SwitchedFile& autoexec = files[autoexec_file];
    const bool autoexec_kept = dos_file_exists(autoexec.kept);
    const bool config_kept = dos_file_exists(config.kept);
    const bool autoexec_live = dos_file_exists(autoexec.live);
    const bool autoexec_left = autoexec_kept && autoexec_live && dos_same_contents(autoexec.kept, autoexec.live);
    const bool hand_over_placed = (autoexec_kept && !autoexec_left) || (!autoexec_kept && autoexec_live && config_kept);
    const bool config_left = config_kept && dos_same_contents(config.kept, config.live);
    const char* pending = hand_over_placed              ? (autoexec_kept ? autoexec.kept : config.kept)
                          : config_kept && !config_left ? config.kept
                                                        : nullptr;
    if (pending) return pending;
    failed = (autoexec_left && !remove(autoexec.kept, outcome, step)) ||
             (config_left && !remove(config.kept, outcome, step));
    return nullptr;
}

}  // namespace

Leftovers remove_switch_leftovers(const SwitchedFile (&files)[switch_file_kinds], LeftoverOutcome& outcome,
                                  const LeftoverStep& step) {
    bool failed = false;
    if (const char* pending = pending_or_remove_copies(files, outcome, step, failed)) {
        errno = 0;
        outcome = {52, pending, "file exists: an earlier switch is still pending; run `vemro --restore` to finish it"};
        return Leftovers::pending;
    }
    if (failed) return Leftovers::failed;
    for (const SwitchedFile& file : files) {
        if (dos_file_exists(file.fresh) && !remove(file.fresh, outcome, step)) return Leftovers::failed;
        if (dos_file_exists(file.scratch) && !remove(file.scratch, outcome, step)) return Leftovers::failed;
    }
    // A previous restart batch kept by a switch that did not finish goes back
    // to its name (or, holding the same bytes, goes).
    const SwitchedFile& batch = files[batch_file];
    if (!dos_file_exists(batch.kept)) return Leftovers::removed;
    if (dos_same_contents(batch.kept, batch.live))
        return remove(batch.kept, outcome, step) ? Leftovers::removed : Leftovers::failed;
    errno = 0;
    if (!dos_replace(batch.kept, batch.live)) {
        outcome = {52, batch.kept, "cannot give the previous restart batch its name back"};
        return Leftovers::failed;
    }
    if (step) step(batch.kept, batch.live);
    return Leftovers::removed;
}

void tidy_switch_leftovers() {
    char config[128], autoexec[128];
    format_text(config, "%c:\\CONFIG.SYS", 'A' + run_state.start_drive);
    format_text(autoexec, "%c:\\AUTOEXEC.BAT", 'A' + run_state.start_drive);
    SwitchedFile files[switch_file_kinds];
    name_switched_files(files, paths.restart_batch_path, config, autoexec);
    DriveLock locks[2];
    std::string why, root;
    if (!lock_drives_of(files, locks, why, root, 0)) return;
    LeftoverOutcome outcome;
    static_cast<void>(remove_switch_leftovers(files, outcome));
    for (DriveLock& lock : locks) unlock_drive(lock);
}
