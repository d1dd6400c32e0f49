// --help, --version, the short usage of a wrong host command line, and the
// dispatch that checks the last write of standard output.
#include "host/host_options.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "common/version.h"
#include "control/options.h"

// Carries out a parsed host command and settles the exit status. run_host_command hands the
// command to run_action, which picks one handler by its action; afterwards it closes standard
// output and puts 1 in place of the handler's status if the output was not taken. Handlers can
// therefore print without checking each write, but nothing may print to standard output after
// run_host_command. The name list ends with a null pointer, so a reader needs no count, and the
// extern declaration in the header is what makes this const array visible to other files.
const char* const host_option_names[] = {"--help", "--version", "--check",  "--list",    "--dry-run",
                                         "--out",  "--switch",  "--reboot", "--restore", nullptr};

namespace {

// One literal, joined from its pieces at compile time, so VEMRO_MANUAL must itself be a string
// literal. The text is not derived from host_option_names: a new option has to be entered in both.
// A backslash is doubled here and prints once.
constexpr const char* help_text =
    "Usage: vemro [LONG OPTION] [MS-DOS OPTION...]\n"
    "Boot-configuration selector: shows the menu of VEMRO.DAT in the terminal\n"
    "and rewrites CONFIG.SYS and AUTOEXEC.BAT for the configuration chosen.\n"
    "\n"
    "Long options (nothing drawn; \"--\" ends them):\n"
    "  --help, -h         this text\n"
    "  --version          the version and the licence\n"
    "  --check [FILE]     report what in the definition file (or FILE) means\n"
    "                     something else than it seems; status 1 with warnings\n"
    "  --list             the configurations with the names their headers hold,\n"
    "                     and the options in force with where each comes from\n"
    "  --dry-run X        what choosing configuration X would write; the drives\n"
    "                     do not change\n"
    "    --out DIR        with --dry-run: the exact files into DIR instead\n"
    "  --switch X         choose configuration X without the menu: the same\n"
    "                     files and log line; a protected X asks on /dev/tty\n"
    "    --reboot         with --switch: then run the rebooter (R=), as the\n"
    "                     menu does; without it the machine is not restarted\n"
    "  --restore          finish a pending switch as its restart batch would:\n"
    "                     put the previous CONFIG.SYS and AUTOEXEC.BAT back;\n"
    "                     remove what a switch cut short left (VEMRO_??.TMP);\n"
    "                     kept files beside your own are moved aside as\n"
    "                     AUTOEXEC.Vnn and CONFIG.Vnn, never deleted;\n"
    "                     status 1 when nothing is pending\n"
    "\n"
    "MS-DOS options (after the long options; /X=value, upper-cased):\n"
    "  /D=DIR    data directory (prefix of VEMRO.DAT, AUTO_RUN.BAT, VEMRO.LOG)\n"
    "  /R=FILE   rebooter program run instead of the processor reset\n"
    "  /T=N      count-down in seconds, 0 off (default 15)\n"
    "  /L        log switches in VEMRO.LOG\n"
    "  /P=N      password mode 0, 1 or 2 (default 1)\n"
    "  /M=N      mark colour 1 to 7 (default 3)\n"
    "  /C=N      cursor colour 1 to 7 (default 3)\n"
    "  /W=FILE   alarm program run after three wrong passwords\n"
    "  /E=CMD    command the restart batch runs last\n"
    "  /K        the name may be left empty (Return alone); it is still asked\n"
    "  /S=N      free-space mode 0, 1 or 2 (2: calendar and schedule)\n"
    "  /A=N      scheduler colour 1 to 7 (default 6)\n"
    "  /F        write no fast-start file VEMRO.FST\n"
    "  /O        list CONFIG.SYS in AUTO_RUN.BAT\n"
    "  /B        no error bell\n"
    "  /N        list only the configurations, not the free slots\n"
    "  /U=HZ     key-click frequency\n"
    "  /Z=TEXT   password of the editor commands\n"
    "  /?        the MS-DOS usage text\n"
    "\n"
    "Environment:\n"
    "  VEMRO_DRIVES=A=/dir,B=/dir2  MS-DOS drives as host directories or disk\n"
    "                               images (B=/u/dos.hdi:2: its 2nd FAT partition;\n"
    "                               the first is current); overrides the drive-map\n"
    "                               file $XDG_CONFIG_HOME/vemro/drives\n"
    "                               (~/.config/vemro/drives), one A=PATH a line;\n"
    "                               neither: A: is the current directory\n"
    "  VEMRO_PROGRAM                the program's own MS-DOS path (A:\\VEMRO.EXE)\n"
    "  VEMRO_SHIFT=1                SHIFT held at start: skip the program\n"
    "  COMSPEC                      the command interpreter (default /bin/sh)\n"
    "  SHELL                        the shell of the shell escape\n"
    "\n"
    "Exit status: 0 done, 1 not clean (warnings, nothing written, a fatal error,\n"
    "standard output not written), 2 usage or a FILE that cannot be read.\n"
    "Manual: " VEMRO_MANUAL "; man pages vemro(1) and vemro.dat(5).\n";

}  // namespace

int host_help() {
    // fputs adds no line end and reads no format, so the text carries its own last "\n" and a
    // percent sign in it needs no doubling.
    std::fputs(help_text, stdout);
    return 0;
}

int host_version() {
    // The version without the "v" of the MS-DOS banner.
    std::printf("vemro %s\n", program_version[0] == 'v' ? program_version + 1 : program_version);
    std::fputs(
        "Copyright (C) 2026 the VEMRO developers\n"
        "License: MIT <https://opensource.org/licenses/MIT>.\n"
        "This is free software: you are free to change and redistribute it.\n"
        "There is NO WARRANTY, to the extent permitted by law.\n",
        stdout);
    return 0;
}

// Everything goes to standard error, so a script that reads standard output gets nothing from a
// wrong command line. The error is passed as an argument, never as the format, because it may
// quote what the user typed, percent signs included.
int host_usage_error(const std::string& error) {
    std::fprintf(stderr,
                 "vemro: %s\n"
                 "Usage: vemro [--help | --version | --check [FILE] | --list | --dry-run X [--out DIR] |\n"
                 "              --switch X [--reboot] | --restore] [--] [MS-DOS OPTION...]\n"
                 "Try 'vemro --help' for more information.\n",
                 error.c_str());
    // 2 keeps a wrong command line apart from the 1 of an action that ran but was not clean.
    return 2;
}

namespace {

int run_action(const HostCommand& command) {
    // No default label, so a compiler that checks enum switches can report an action added to
    // HostAction but not handled here.
    switch (command.action) {
        case HostAction::help: return host_help();
        case HostAction::version: return host_version();
        case HostAction::check: return host_check(command);
        case HostAction::list: return host_list(command);
        case HostAction::dry_run: return host_dry_run(command);
        case HostAction::switch_now: return host_switch(command);
        case HostAction::restore: return host_restore(command);
        // A parse error is an action like the others, so it takes the same way out, including the
        // check of standard output.
        case HostAction::usage_error: return host_usage_error(command.error);
        // none means that no host action was named; if it gets here all the same, it ends with the
        // usage status but without a message.
        case HostAction::none: break;
    }
    return 2;
}

}  // namespace

// Whatever the action wrote is only written once standard output takes it:
// a full disk or a closed pipe shows at the flush or the close at the latest.
int run_host_command(const HostCommand& command) {
    // The action must have finished before the stream is closed; its status stands only if the
    // close succeeds.
    const int status = run_action(command);
    // Cleared so that an error number left over from the action is not reported as the cause of a
    // failed close.
    errno = 0;
    // Taken before fclose, after which the stream may no longer be asked. It catches a write that
    // failed earlier, even where the close itself succeeds.
    const bool failed = std::ferror(stdout) != 0;
    // fclose stands first in the condition, so the stream is closed whatever failed says. On a
    // full disk a short text may sit in the buffer with every printf succeeding; the close then
    // fails, and status 0 becomes 1.
    if (std::fclose(stdout) != 0 || failed) {
        // Saved at once, since the calls that build the message may change errno.
        const int error = errno;
        std::fprintf(stderr, "vemro: write error on standard output: %s\n",
                     error != 0 ? std::strerror(error) : "the output was not taken");
        return 1;
    }
    return status;
}
